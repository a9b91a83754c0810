#pragma once
#include "symbols/SymbolRecord.h"

namespace v6809 {

struct Assembler;

// Macro definition and expansion state seen by the line loop.
struct MacroState {
    bool macroDefining = false;
    bool macroExpanding = false;
    bool macrosFirst = false; // MACFIRST
    SymbolName macroName{};   // the label of a MACRO line

    void resetLine() { macroName = SymbolName{}; }

    void startPass() {
        macroDefining = false;
        macroExpanding = false;
        macrosFirst = false;
    }
};

// Offers the operation word to the macro table; true when a macro took the line.
bool tryMacroCall(Assembler& as);
// Records a line of an open macro definition.
void recordBodyLine(Assembler& as);
// Puts the next line of the running expansion into the line buffer.
void nextExpansionLine(Assembler& as);

} // namespace v6809
