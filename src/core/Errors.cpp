#include "core/Errors.h"

#include "core/Assembler.h"

namespace v6809 {

ErrorDetail* reportError(Assembler& as, ErrorCode code, int at) {
    LineState::Flags& f = as.line.flags;
    if (f.errorFlag || code == ErrorCode::None) return nullptr;
    if (kErrorTable[static_cast<size_t>(code)].passTwoOnly && as.run.passNumber != 2) return nullptr;
    f.errorFlag = true;
    f.error = code;
    // Two numbers for the column, in case the line's diagnostic is written.
    DiagnosticState& d = as.diag;
    d.errorAt = at;
    d.errorScan = as.line.scanPtr;
    if (!as.settings.diagnostics || as.run.passNumber != 2) return nullptr;
    d.errorDetail.subject.clear();
    d.errorDetail.note.clear();
    return &d.errorDetail;
}

} // namespace v6809
