#pragma once
#include <cstdint>

namespace v6809 {

struct Assembler;

// The kinds of operand fields the linker may have to patch.
enum class FieldKind : uint8_t {
    ImmediateByteField,
    OffsetByteField,
    DirectByteField,
    AddressField,
    OffsetWordField,
    RelativeWordField,
    DataLongField,
};

// Declared just before a field's bytes are appended: turns what the evaluator
// learned about operand slot `item` into a section-relative (02) or external
// (03) record for the line. `sectionOnly` drops the external record, for the
// 8-bit PC-relative offsets.
void declareField(Assembler& as, FieldKind kind, int item = 1, int size = 2, bool sectionOnly = false);
// --absolute-targets: a PC-relative field of `size` bytes holds the displacement
// to an absolute address from where the assembler placed the line. The record
// names section FF, which no section has, so that the linker corrects the field
// by the displacement of the line's own section.
void declareAbsoluteTarget(Assembler& as, int size);
bool isRelocatable(Assembler& as, int item = 1);
// Reports "ILLEGAL EXTERNAL REFERENCE" where a value must be known now.
void rejectExternal(Assembler& as, int item = 1);

} // namespace v6809
