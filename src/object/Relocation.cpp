#include "object/Relocation.h"

#include "core/Assembler.h"
#include "object/ObjectReader.h"

namespace v6809 {

namespace {

using objfile::RecordType;
using objfile::RelocationKind;
using objfile::Selection;

// The common part and the extra bytes of a record, in file order.
struct RecordFacts {
    uint8_t offset;
    uint8_t section;
    uint16_t externNumber;
    uint8_t droppedLowByte;
    uint8_t valueHigh;
    uint16_t line;
    uint32_t location;
    uint8_t size;
};

void appendRecord(std::vector<uint8_t>& out, const RelocationKind& kind, const RecordFacts& f) {
    out.push_back(static_cast<uint8_t>(kind.recordType));
    if (kind.recordType == RecordType::ExternalRelocation) {
        putLittle16(out, f.externNumber);
        out.push_back(f.offset);
        out.push_back(kind.subCode);
    } else {
        out.push_back(kind.subCode);
        out.push_back(f.offset);
        out.push_back(f.section);
    }
    if (kind.extras & objfile::kExtraDroppedLowByte) out.push_back(f.droppedLowByte);
    if (kind.extras & objfile::kExtraValueHigh) out.push_back(f.valueHigh);
    if (kind.extras & objfile::kExtraLine) putLittle16(out, f.line);
    if (kind.extras & objfile::kExtraLocation) putLittle32(out, f.location);
    if (kind.extras & objfile::kExtraSize) out.push_back(f.size);
}

} // namespace

void appendFieldRecord(Assembler& as, FieldKind kind, int item, int size) {
    const OperandToken& t = as.expr.slot(item);
    if (!t.external) {
        if (!t.relocatable) return;
        // Within its own section a PC-relative field needs no fix-up.
        if (kind == FieldKind::RelativeWordField && t.sectionNumber == as.line.currentSection) return;
    }
    // A byte that "<" or ">" selected is the last byte of its field; the bytes
    // before it are zero, as the selection left them. A displacement has no such byte.
    Selection selection = Selection::Whole;
    if (kind != FieldKind::RelativeWordField)
        selection = t.lowByte ? Selection::LowByte : t.highByte ? Selection::HighByte : Selection::Whole;
    const RecordType type = t.external ? RecordType::ExternalRelocation : RecordType::SectionRelocation;
    const RelocationKind& row = objfile::relocationFor(type, kind, selection);
    const int into = selection == Selection::Whole ? 0 : fieldBytes(kind) - 1;
    RecordFacts facts{
        static_cast<uint8_t>(as.line.codeCount + into),
        static_cast<uint8_t>(t.sectionNumber),
        t.externNumber,
        t.droppedLowByte,
        as.expr.result.value.byte(1),
        static_cast<uint16_t>(as.run.lineCount), // the file has 16 bits
        as.line.locationCounter.low32(),
        static_cast<uint8_t>(size),
    };
    appendRecord(t.external ? as.object.relocB : as.object.relocA, row, facts);
}

void declareAbsoluteTarget(Assembler& as, int size) {
    if (as.run.passNumber == 1) return;
    RecordFacts facts{static_cast<uint8_t>(as.line.codeCount),
                      objfile::kAbsoluteTargetSection,
                      0,
                      0,
                      0,
                      static_cast<uint16_t>(as.run.lineCount),
                      as.line.locationCounter.low32(),
                      static_cast<uint8_t>(size)};
    appendRecord(
        as.object.relocA,
        objfile::relocationFor(RecordType::SectionRelocation, FieldKind::RelativeWordField, Selection::Whole),
        facts);
}

} // namespace v6809
