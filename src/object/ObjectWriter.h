#pragma once
#include "expr/Value80.h"
#include "platform/Platform.h"

#include <array>
#include <cstdint>
#include <vector>

namespace v6809 {

struct Assembler;

// The relocatable object file: header, externals, section table, the record
// stream of pass 2, publics, debug symbols, end mark.
struct ObjectWriter {
    static constexpr size_t kBlock = 8192;
    static constexpr uint32_t kHeaderFieldsOffset = 4;
    static constexpr uint32_t kExternalCountOffset = 315;

    Platform::Handle handle = Platform::kNoFile;
    std::array<uint8_t, kBlock> buffer{}; // written out in 8192-byte pieces
    size_t buffered = 0;
    uint32_t flushed = 0; // bytes already in the file

    // Records of the current line, written with its code record.
    std::vector<uint8_t> sectionRecords; // type 04, and 09 (an alignment of the current section)
    std::vector<uint8_t> locationRecord; // type 05; only the latest survives until code follows
    std::vector<uint8_t> relocA;         // type 02, section-relative
    std::vector<uint8_t> relocB;         // type 03, external

    uint32_t sectionPosition = 0; // S
    uint32_t publicPosition = 0;  // P
    uint32_t debugPosition = 0;   // Q, 0 without symbol output

    // Settings written into the completed header.
    uint8_t recordSize = 16;
    uint8_t fillChar = 0xFF;
    std::array<uint8_t, 40> optionLetters{};
    bool symbolOutput = false;

    uint16_t externalCount = 0;

    struct StartAddress {
        bool given = false;
        bool relocatable = false;
        uint8_t section = 0;
        uint16_t segment = 0;
        Value80 value;
    } startAddress;

    uint32_t position() const { return flushed + static_cast<uint32_t>(buffered); }
    void resetLine() {
        sectionRecords.clear();
        relocA.clear();
        relocB.clear();
    }
};

// Numbers of the object file's own are little-endian.
inline void putLittle16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void putLittle32(std::vector<uint8_t>& out, uint32_t v) {
    putLittle16(out, v & 0xFFFF);
    putLittle16(out, v >> 16);
}

void appendBytes(Assembler& as, const uint8_t* data, size_t n);
void flushObject(Assembler& as);
void queueSectionRecord(Assembler& as, uint16_t section);
// ALIGN n: the current section is to be moved only by multiples of n.
void queueAlignRecord(Assembler& as, uint16_t alignment);
// The location counter of the current line starts the code that follows.
void queueLocationRecord(Assembler& as);
// A block of code handed over by BLKB and its kind: a code record of its own,
// with the pending location record in front.
void writeCodeRecord(Assembler& as, const uint8_t* code, size_t n);
// The same, followed by the relocation records declared for that code, which
// are then emptied.
void writeCodeWithRelocations(Assembler& as, const uint8_t* code, size_t n);

// Header, reserved block and external count, before pass 1.
void writeObjectOpening(Assembler& as);
// Section table and the records that open the code, between the passes.
void writeObjectSectionTable(Assembler& as);
// The line just finished goes to the object file (pass 2); its queued records
// are left empty, as resetLine leaves them.
void writeLineRecords(Assembler& as);
// Start address, end of the record stream and the public symbols, after pass 2.
void writeObjectClosing(Assembler& as);
// End mark, the header fields patched in place, and the file closed.
void finishObject(Assembler& as);

} // namespace v6809
