#pragma once
#include "platform/Platform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace v6809 {

struct Assembler;

// One source file being read in 8192-byte blocks; the byte 0x1A behind the
// data marks the end of the block (and, inside the data, the end of the file).
struct SourceFile {
    static constexpr size_t kBlockData = 8192;
    static constexpr size_t kBlockSize = kBlockData + 10;
    // A line shorter than this is copied as one piece, and a search reads
    // sixteen bytes at a time: the block has room behind its data for both.
    static constexpr size_t kShortLine = 64;
    static constexpr size_t kPadding = kShortLine;
    Platform::Handle handle = Platform::kNoFile;
    std::array<uint8_t, kBlockSize + kPadding> block{0x1A};
    size_t next = 0;
    // Where the reading stands, as messages and dependency rules name it: the
    // file's name as it was opened and the number of its line last read.
    std::string name;
    uint32_t nameId = 0; // its number among the source's file names
    uint32_t line = 0;
    std::string identity; // tells the file apart from every other one open

    void rewind() {
        block[0] = 0x1A;
        next = 0;
    }
};

// The main source file and the include files open above it, innermost last.
struct SourceStack {
    static constexpr int kMaxIncludeDepth = 16;

    SourceFile main;
    // The include file at depth d (1 to includeDepth) is includes[d - 1]. A
    // file is kept when it is closed, for the next INCLUDE at its depth, so
    // that no read block is allocated twice and none moves.
    std::vector<std::unique_ptr<SourceFile>> includes;
    int includeDepth = 0;
    bool endSeen = false;     // END was assembled; acted on at the next read
    bool sourceEnded = false; // the main source is exhausted
    bool lineCut = false;     // the last line read was longer than the line buffer
    // An include file is open, or sourceEnded, kept where either changes: with
    // endSeen the one test of whether a line is read other than from the main file.
    bool otherRead = false;
    // The depth of the file the last line was read from (0: the main file). It
    // names that file even when the line was its last and the file is closed.
    int lineDepth = 0;

    // The name of every file read, as it was opened, in the order first
    // opened, the main source first: messages name a file by its number here,
    // and --depend lists them.
    std::vector<std::string> fileNames;
    std::unordered_map<std::string, uint32_t> fileNumbers;
    uint32_t fileNumber(const std::string& name);

    bool includeActive() const { return includeDepth > 0; }
    SourceFile& fileAt(int depth) { return depth == 0 ? main : *includes[static_cast<size_t>(depth - 1)]; }
    const SourceFile& lineFile() const {
        return lineDepth == 0 ? main : *includes[static_cast<size_t>(lineDepth - 1)];
    }
    void startPass(Assembler& as);
};

// readSourceLine, inline for the line loop: source/LineRead.h.

enum class IncludeOpen { Opened, NotFound, AlreadyOpen, TooDeep };
// Opens an include file for the line just read; lines come from it from the
// next line on. The name is tried as written, then beside the file the line
// came from, then in each --include-dir (an absolute name only as written).
// AlreadyOpen: the file is one of those being read (it would include itself).
IncludeOpen openInclude(Assembler& as, const std::string& name);
// Opens a file named in the source as INCLUDE finds one, for reading it
// whole (INCLUDEBIN): `path` is set to the name it was opened by, which
// --depend lists. kNoFile when it is nowhere.
Platform::Handle openIncludedFile(Assembler& as, const std::string& name, std::string& path);

} // namespace v6809
