#include "object/ObjectWriter.h"

#include "core/Assembler.h"

#include <algorithm>
#include <cstring>

namespace v6809 {

namespace {

void putValue(std::vector<uint8_t>& out, const Value80& v) {
    for (int i = 0; i < 10; ++i) out.push_back(v.byte(i));
}

void append(Assembler& as, const std::vector<uint8_t>& bytes) { appendBytes(as, bytes.data(), bytes.size()); }

void appendByte(Assembler& as, uint8_t b) { appendBytes(as, &b, 1); }

void writeAt(Assembler& as, uint32_t offset, const std::vector<uint8_t>& bytes) {
    if (!as.platform.seek(as.object.handle, offset) ||
        as.platform.write(as.object.handle, bytes.data(), bytes.size()) != bytes.size())
        as.run.fatalFlag = true;
}

} // namespace

// The file is written in pieces of exactly kBlock bytes. Kept out of line, so
// that the usual append stays a short copy.
[[gnu::noinline]] void appendAcrossBlocks(Assembler& as, const uint8_t* data, size_t n) {
    ObjectWriter& w = as.object;
    while (n > 0) {
        size_t take = std::min(n, ObjectWriter::kBlock - w.buffered);
        std::copy_n(data, take, w.buffer.begin() + static_cast<std::ptrdiff_t>(w.buffered));
        w.buffered += take;
        data += take;
        n -= take;
        if (w.buffered == ObjectWriter::kBlock) flushObject(as);
    }
}

void appendBytes(Assembler& as, const uint8_t* data, size_t n) {
    ObjectWriter& w = as.object;
    if (n >= ObjectWriter::kBlock - w.buffered) return appendAcrossBlocks(as, data, n);
    // Records are a few bytes long, and there is room for them.
    uint8_t* to = w.buffer.data() + w.buffered;
    for (size_t i = 0; i < n; ++i) to[i] = data[i];
    w.buffered += n;
}

void flushObject(Assembler& as) {
    ObjectWriter& w = as.object;
    if (w.buffered == 0) return;
    // A short write is a full disk: the run ends with the driver's message.
    size_t written = as.platform.write(w.handle, w.buffer.data(), w.buffered);
    if (written != w.buffered) as.run.fatalFlag = true;
    w.flushed += static_cast<uint32_t>(w.buffered);
    w.buffered = 0;
}

void queueSectionRecord(Assembler& as, uint16_t section) {
    as.object.sectionRecords.push_back(0x04);
    as.object.sectionRecords.push_back(static_cast<uint8_t>(section));
}

void queueAlignRecord(Assembler& as, uint16_t alignment) {
    std::vector<uint8_t>& records = as.object.sectionRecords;
    records.push_back(0x09);
    putLittle16(records, alignment);
}

void queueLocationRecord(Assembler& as) {
    uint8_t record[13] = {0x05, static_cast<uint8_t>(as.line.locationBank),
                          static_cast<uint8_t>(as.line.locationBank >> 8)};
    as.line.locationCounter.store(record + 3);
    as.object.locationRecord.assign(record, record + sizeof record);
}

void writeCodeRecord(Assembler& as, const uint8_t* code, size_t n) {
    if (n == 0) return;
    if (!as.object.locationRecord.empty()) {
        append(as, as.object.locationRecord);
        as.object.locationRecord.clear();
    }
    const uint8_t head[2] = {0x01, static_cast<uint8_t>(n)};
    appendBytes(as, head, sizeof head);
    appendBytes(as, code, n);
}

void writeObjectOpening(Assembler& as) {
    std::vector<uint8_t> opening(59 + 256 + 2, 0);
    opening[0] = 0x5A;
    opening[1] = target::processorCode;
    opening[2] = target::bankDigits;
    opening[3] = target::addressDigits;
    append(as, opening);
}

void writeObjectSectionTable(Assembler& as) {
    ObjectWriter& w = as.object;
    storeCurrentSection(as);
    flushObject(as);
    w.sectionPosition = w.position();
    SectionTable& t = as.sections;
    appendByte(as, static_cast<uint8_t>(t.count));
    for (size_t i = 0; i < t.count; ++i) {
        SectionEntry& e = t.entries[i];
        if (!e.size.isZero()) e.used = 1;
        auto bytes = e.serialize();
        appendBytes(as, bytes.data(), bytes.size());
    }
    append(as, {0x04, 0x00});
    w.locationRecord.assign(13, 0);
    w.locationRecord[0] = 0x05;
}

namespace {

[[gnu::noinline]] void appendRelocations(Assembler& as) {
    ObjectWriter& w = as.object;
    if (!w.relocA.empty()) append(as, w.relocA);
    if (!w.relocB.empty()) append(as, w.relocB);
    w.relocA.clear();
    w.relocB.clear();
}

// Every case of writeLineRecords. Out of line, like appendRelocations, so that
// the usual line's records need no stack frame.
[[gnu::noinline]] void writeAllLineRecords(Assembler& as) {
    ObjectWriter& w = as.object;
    if (!w.sectionRecords.empty()) append(as, w.sectionRecords);
    if (as.cpu.directPageChanged) {
        append(as, {0x08, as.cpu.currentDirectPage});
        as.cpu.directPageChanged = false;
    }
    size_t n = static_cast<size_t>(as.line.codeCount);
    if (n != 0) { // without code the pending location waits, and relocations are dropped
        writeCodeRecord(as, as.line.lineCode.data(), n);
        appendRelocations(as);
    }
    w.resetLine();
}

} // namespace

void writeCodeWithRelocations(Assembler& as, const uint8_t* code, size_t n) {
    writeCodeRecord(as, code, n);
    appendRelocations(as);
}

void writeLineRecords(Assembler& as) {
    ObjectWriter& w = as.object;
    size_t n = static_cast<size_t>(as.line.codeCount);
    // A line without code and without a section or direct-page change writes
    // nothing: what writeAllLineRecords does with it.
    if (n == 0 && w.sectionRecords.empty() && !as.cpu.directPageChanged) {
        w.resetLine();
        return;
    }
    // The usual line: a few code bytes, nothing queued before them and room in
    // the block. The record goes in as one piece, sixteen code bytes copied
    // whatever the count (the line code always holds them; the next record
    // overwrites the ones past it): the bytes writeAllLineRecords appends for
    // it, code record then fix-ups. A test compares the records of lines of
    // up to sixteen bytes with those of the same code in longer lines.
    static_assert(LineState::kCodeSize >= 16);
    if (n != 0 && n <= 16 && w.sectionRecords.empty() && !as.cpu.directPageChanged &&
        w.locationRecord.empty() && w.buffered + 2 + 16 < ObjectWriter::kBlock) {
        uint8_t* to = w.buffer.data() + w.buffered;
        to[0] = 0x01;
        to[1] = static_cast<uint8_t>(n);
        std::memcpy(to + 2, as.line.lineCode.data(), 16);
        w.buffered += 2 + n;
        if (!w.relocA.empty() || !w.relocB.empty()) appendRelocations(as);
        return;
    }
    writeAllLineRecords(as);
}

void writeObjectClosing(Assembler& as) {
    ObjectWriter& w = as.object;
    storeCurrentSection(as);
    if (w.startAddress.given) {
        std::vector<uint8_t> r = {0x06};
        putLittle16(r, w.startAddress.segment);
        putValue(r, w.startAddress.value);
        if (w.startAddress.relocatable) {
            r.push_back(0x02);
            r.push_back(w.startAddress.section);
        } else {
            r.push_back(0x01);
        }
        append(as, r);
    }
    appendByte(as, 0x7E);
    flushObject(as);
    w.publicPosition = w.position();
    std::vector<uint8_t> count;
    putLittle16(count, as.symbols.publicCount);
    append(as, count);
    as.symbols.forEach([&](const SymbolRecord& r) {
        if (!r.has(symflag::Public)) return;
        auto bytes = r.serialize();
        appendBytes(as, bytes.data(), bytes.size());
    });
    flushObject(as);
}

void finishObject(Assembler& as) {
    ObjectWriter& w = as.object;
    appendByte(as, 0x7F);
    flushObject(as);
    if (!as.run.fatalFlag) {
        std::vector<uint8_t> fields;
        for (uint32_t v : {w.publicPosition, w.sectionPosition, w.debugPosition}) putLittle32(fields, v);
        fields.push_back(target::objectHeaderByte);
        fields.push_back(w.recordSize);
        fields.push_back(w.fillChar);
        fields.insert(fields.end(), w.optionLetters.begin(), w.optionLetters.end());
        writeAt(as, ObjectWriter::kHeaderFieldsOffset, fields);
        std::vector<uint8_t> externals;
        putLittle16(externals, w.externalCount);
        writeAt(as, ObjectWriter::kExternalCountOffset, externals);
    }
    as.platform.close(w.handle);
    w.handle = Platform::kNoFile;
}

} // namespace v6809
