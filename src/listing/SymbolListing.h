#pragma once

namespace v6809 {

struct Assembler;

// After pass 2: the symbol table in name order with every reference line, when
// a cross reference was asked for, and the debug-symbol records of the object
// file, when SYMBOLS or OPTIONS M asked for them.
void printSymbolTable(Assembler& as);

} // namespace v6809
