#pragma once

namespace v6809 {

struct Assembler;

struct SymbolTable {
    void startPass() {}
};

// Defines the label of the line, held in the name work area.
void defineLabel(Assembler& as);
// Gives the location symbol "$" the location of the line.
void updateLocationSymbol(Assembler& as);

} // namespace v6809
