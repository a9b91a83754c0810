#pragma once
#include "platform/Platform.h"

#include <cstdint>
#include <vector>

namespace v6809 {

struct Assembler;

// The relocatable object file.
struct ObjectWriter {
    Platform::Handle handle = Platform::kNoFile;
    // Records of the current line, written after its code record.
    std::vector<uint8_t> relocA; // type 02, section-relative
    std::vector<uint8_t> relocB; // type 03, external

    void resetLine() {
        relocA.clear();
        relocB.clear();
    }
};

// Header, reserved block and external count, before pass 1.
void writeObjectOpening(Assembler& as);
// Section table and the records that open the code, between the passes.
void writeObjectSectionTable(Assembler& as);
// The line just finished goes to the object file (pass 2).
void writeLineRecords(Assembler& as);
// Start address, end of the record stream and the public symbols, after pass 2.
void writeObjectClosing(Assembler& as);
// End mark, the header fields patched in place, and the file closed.
void finishObject(Assembler& as);

} // namespace v6809
