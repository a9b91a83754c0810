#pragma once
#include "core/Assembler.h"
#include "object/RelocationKinds.h"

#include <cstdint>

namespace v6809 {

// The record of a field of operand slot `item` that is external or
// relocatable, in pass 2: see declareField.
void appendFieldRecord(Assembler& as, FieldKind kind, int item, int size);

// Declared just before a field's bytes are appended: turns what the evaluator
// learned about operand slot `item` into a section-relative (02) or external
// (03) record for the line. Inline, since most fields need no record: pass 1
// writes none, and an absolute field needs none.
inline void declareField(Assembler& as, FieldKind kind, int item = 1, int size = 2) {
    if (as.run.passNumber == 1) return;
    const OperandToken& t = as.expr.slot(item);
    if (!t.external && !t.relocatable) return;
    appendFieldRecord(as, kind, item, size);
}
// --absolute-targets: a PC-relative field of `size` bytes holds the displacement
// to an absolute address from where the assembler placed the line. The record
// names section FF, which no section has, so that the linker corrects the field
// by the displacement of the line's own section.
void declareAbsoluteTarget(Assembler& as, int size);
inline bool isRelocatable(Assembler& as, int item = 1) { return as.expr.slot(item).relocatable; }
// Reports "ILLEGAL EXTERNAL REFERENCE" where a value must be known now.
inline void rejectExternal(Assembler& as, int item = 1) {
    if (as.expr.slot(item).external) reportError(as, ErrorCode::IllegalExternalReference);
}

} // namespace v6809
