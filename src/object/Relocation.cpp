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
    // The record is built here and appended in one piece.
    uint8_t record[16];
    size_t n = 0;
    auto put = [&](uint8_t b) { record[n++] = b; };
    auto put16 = [&](uint32_t v) {
        put(static_cast<uint8_t>(v));
        put(static_cast<uint8_t>(v >> 8));
    };
    put(static_cast<uint8_t>(kind.recordType));
    if (kind.recordType == RecordType::ExternalRelocation) {
        put16(f.externNumber);
        put(f.offset);
        put(kind.subCode);
    } else {
        put(kind.subCode);
        put(f.offset);
        put(f.section);
    }
    if (kind.extras & objfile::kExtraDroppedLowByte) put(f.droppedLowByte);
    if (kind.extras & objfile::kExtraValueHigh) put(f.valueHigh);
    if (kind.extras & objfile::kExtraLine) put16(f.line);
    if (kind.extras & objfile::kExtraLocation) {
        put16(f.location & 0xFFFF);
        put16(f.location >> 16);
    }
    if (kind.extras & objfile::kExtraSize) put(f.size);
    out.insert(out.end(), record, record + n);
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
