#include "object/Relocation.h"

#include "core/Assembler.h"
#include "object/ObjectReader.h"

namespace v6809 {

void appendFieldRecord(Assembler& as, FieldKind kind, int item, int size, bool sectionOnly) {
    const OperandToken& t = as.expr.slot(item);
    ObjectWriter& w = as.object;
    const uint8_t offset = static_cast<uint8_t>(as.line.codeCount);
    const uint8_t section = static_cast<uint8_t>(t.sectionNumber);
    const uint16_t line = static_cast<uint16_t>(as.run.lineCount); // the file has 16 bits
    const uint32_t location = as.line.locationCounter.low32();

    // The record is built here and appended in one piece.
    uint8_t record[16];
    size_t n = 0;
    auto put = [&](uint8_t b) { record[n++] = b; };
    auto put16 = [&](uint32_t v) {
        put(static_cast<uint8_t>(v));
        put(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    auto append = [&](std::vector<uint8_t>& out) {
        if (n != 0) out.insert(out.end(), record, record + n);
    };

    if (t.external) {
        auto head = [&](uint8_t subCode) {
            put(0x03);
            put16(t.externNumber);
            put(offset);
            put(subCode);
        };
        switch (kind) {
        case FieldKind::ImmediateByteField:
            if (t.lowByte) {
                head(0x1A);
            } else if (t.highByte) {
                head(0x1B);
                put(t.droppedLowByte);
            } else {
                head(0x03);
            }
            break;
        case FieldKind::OffsetByteField:
            if (!sectionOnly) head(0x0E);
            break;
        case FieldKind::DirectByteField: head(0x07); break;
        case FieldKind::AddressField: head(0x02); break;
        case FieldKind::OffsetWordField: head(0x0F); break;
        case FieldKind::RelativeWordField:
            head(0x11);
            put32(location);
            put(static_cast<uint8_t>(size));
            break;
        case FieldKind::DataLongField: head(0x09); break;
        }
        return append(w.relocB);
    }
    if (!t.relocatable) return;
    auto head = [&](uint8_t subCode) {
        put(0x02);
        put(subCode);
        put(offset);
        put(section);
    };
    switch (kind) {
    case FieldKind::ImmediateByteField:
    case FieldKind::OffsetByteField:
        // A relocatable byte without "<" or ">" gets no record: the linker leaves it.
        if (t.directPage && !t.highByte) {
            head(0x08);
            put16(line);
        } else if (t.lowByte) {
            head(0x03);
        } else if (t.highByte) {
            head(0x04);
            put(t.droppedLowByte);
        }
        break;
    case FieldKind::DirectByteField:
        head(0x08);
        put16(line);
        break;
    case FieldKind::AddressField: head(0x02); break;
    case FieldKind::OffsetWordField: head(0x10); break;
    case FieldKind::RelativeWordField:
        // Within its own section a PC-relative field needs no fix-up.
        if (t.sectionNumber == as.line.currentSection) break;
        head(0x12);
        put16(line);
        put32(location);
        put(static_cast<uint8_t>(size));
        break;
    case FieldKind::DataLongField: head(0x0A); break;
    }
    append(w.relocA);
}

void declareAbsoluteTarget(Assembler& as, int size) {
    if (as.run.passNumber == 1) return;
    std::vector<uint8_t>& out = as.object.relocA;
    out.insert(out.end(),
               {0x02, 0x12, static_cast<uint8_t>(as.line.codeCount), objfile::kAbsoluteTargetSection});
    putLittle16(out, as.run.lineCount & 0xFFFF);
    putLittle32(out, as.line.locationCounter.low32());
    out.push_back(static_cast<uint8_t>(size));
}

} // namespace v6809
