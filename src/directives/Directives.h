#pragma once
// The directive handlers. Each reads its operand at the scan position.

namespace v6809 {

struct Assembler;
struct SymbolRecord;

namespace dir {
void fcb(Assembler&);         // FCB item {, item}; an item is an expression or a quoted string
void fdb(Assembler&);         // FDB expr {, expr}
void longWord(Assembler&);    // LONG expr {, expr}
void floatSingle(Assembler&); // FLOAT literal {, literal}
void floatDouble(Assembler&); // DOUBLE literal {, literal}
void ascii(Assembler&);       // ASCII text [|]
void fcc(Assembler&);         // FCC /text/
void blkb(Assembler&);        // BLKB count [, fill]
void blkw(Assembler&);        // BLKW count [, fill]
void blkl(Assembler&);        // BLKL count [, fill]
void rmb(Assembler&);         // RMB expr
void equ(Assembler&);         // label EQU expr
void set(Assembler&);         // label SET expr
void org(Assembler&);         // ORG expr
void end(Assembler&);         // END [start]
void global(Assembler&);      // GLOBAL name {, name}
void external(Assembler&);    // EXTERN [PAGE0] name {, [PAGE0] name}
void section(Assembler&);     // label SECTION [PAGE0]
void ends(Assembler&);        // ENDS
} // namespace dir

// Makes the section named by `symbol` current, pushing the section left.
void switchSection(Assembler& as, SymbolRecord& symbol, bool push);

} // namespace v6809
