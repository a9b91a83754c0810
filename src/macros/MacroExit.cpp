#include "core/Assembler.h"
#include "core/Diagnostics.h"
#include "directives/Directives.h"

namespace v6809 {

void popFrame(Assembler& as) {
    MacroState& m = as.macros;
    if (m.stack.empty()) {
        m.frame = ExpansionFrame{};
        m.macroExpanding = false;
        return;
    }
    m.frame = std::move(m.stack.back());
    m.stack.pop_back();
    m.stackUsed -= m.frame.stackBytes();
    if (!m.frame.running) m.macroExpanding = false;
    if (!as.listing.macroListing) as.line.flags.suppressLineListing = true; // the closing line
}

namespace dir {

// ENDM, MACEND: the expansion is over; the conditional state stays as it is.
void endMacro(Assembler& as) {
    if (!as.macros.macroExpanding) {
        reportError(as, ErrorCode::NoExpansionToEnd, as.line.operationStart);
        return;
    }
    pinLineOrigin(as); // the line is still the expansion's
    popFrame(as);
}

// MACEXIT: leaves the expansion at once, and the conditional blocks opened in it.
void macroExit(Assembler& as) {
    MacroState& m = as.macros;
    if (!m.macroExpanding) {
        reportError(as, ErrorCode::NoExpansionToEnd, as.line.operationStart);
        return;
    }
    CondState& c = as.cond;
    while (c.condDepth > m.frame.savedDepth) {
        c.popSkip();
        --c.condDepth;
    }
    c.condActiveDepth = m.frame.savedActiveDepth;
    c.condEvalSuppressed = m.frame.savedSuppression;
    pinLineOrigin(as);
    popFrame(as);
    as.line.flags.showCondDepth = true;
}

} // namespace dir

} // namespace v6809
