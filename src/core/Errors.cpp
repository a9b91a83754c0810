/*
 * Marks the line with one error for listLine to print and count.
 */
#include "core/Errors.h"

#include "core/Assembler.h"

namespace v6809 {

void reportError(Assembler& as, ErrorCode code) {
    LineState::Flags& f = as.line.flags;
    if (f.errorFlag || code == ErrorCode::None) return;
    // Leaves errorFlag clear, so a later error can still register.
    if (kErrorTable[static_cast<size_t>(code)].passTwoOnly && as.run.passNumber != 2) return;
    f.errorFlag = true;
    f.error = code;
}

} // namespace v6809
