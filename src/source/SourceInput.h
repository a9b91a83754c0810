#pragma once
#include "platform/Platform.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace v6809 {

struct Assembler;

// One source file being read in 8192-byte blocks; the byte 0x1A behind the
// data marks the end of the block (and, inside the data, the end of the file).
struct SourceFile {
    static constexpr size_t kBlockData = 8192;
    static constexpr size_t kBlockSize = kBlockData + 10;
    static constexpr size_t kPadding = 16; // a sixteen-byte load from any position in the block stays inside
    Platform::Handle handle = Platform::kNoFile;
    std::array<uint8_t, kBlockSize + kPadding> block{0x1A};
    size_t next = 0;

    void rewind() {
        block[0] = 0x1A;
        next = 0;
    }
};

// Where the line being assembled stands, as editors want it in messages: the
// physical file and its own line number; for a line of a macro expansion, the
// call line's place and the macro's name. Kept only for --diagnostics.
struct LineOrigin {
    std::string file;
    uint32_t line = 0;
    std::string macro;
};

// The main source file and the one include file that may be open beside it.
struct SourceStack {
    SourceFile main;
    SourceFile include;
    bool includeActive = false;
    bool endSeen = false;     // END was assembled; acted on at the next read
    bool sourceEnded = false; // the main source is exhausted
    bool lineCut = false;     // the last line read was longer than the line buffer
    // includeActive or sourceEnded, kept where either changes: with endSeen the
    // one test of whether a line is read other than from the main file.
    bool otherRead = false;

    // Where the lines come from, for messages and dependency rules: the include
    // file as opened, each file's own line count, and every file read.
    std::string includeName;
    uint32_t mainLine = 0;
    uint32_t includeLine = 0;
    bool lineFromInclude = false;
    std::vector<std::string> filesRead;
    LineOrigin origin;

    void startPass(Assembler& as);
};

// readSourceLine, inline for the line loop: source/LineRead.h.
// Opens the include file; lines come from it from the next line on. False when
// it cannot be opened.
bool openInclude(Assembler& as, const std::string& name);

} // namespace v6809
