#include "core/Assembler.h"

namespace v6809 {

void MacroState::startPass() {
    macroDefining = false;
    macroExpanding = false;
    macrosFirst = false;
    delimiterOpen = delimiterClose = 0;
    frame = ExpansionFrame{};
    stack.clear();
    stackUsed = 0;
    expansionCounter = 0;
}

// Macros are not built yet: no name is a macro, and no definition or
// expansion is ever open.
bool tryMacroCall(Assembler&) { return false; }

void recordBodyLine(Assembler& as) { as.macros.macroDefining = false; }

void nextExpansionLine(Assembler& as) {
    as.macros.macroExpanding = false;
    as.line.lineBuffer[0] = '\n';
}

} // namespace v6809
