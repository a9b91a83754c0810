#include "source/SourceInput.h"

#include "core/Assembler.h"
#include "source/LineRead.h"

#include <algorithm>
#include <cstring>

namespace v6809 {

namespace {

// Copies characters of f into the line buffer up to a line end. Returns false
// when the file has no more data; the characters taken so far stay in the buffer.
// Kept out of line: most lines never need it.
[[gnu::noinline]] bool takeCharacters(Assembler& as, SourceFile& f, int& d) {
    LineState& line = as.line;
    // A CR that no longer fits the buffer is kept aside: before the LF it is the
    // line end, anything else after it means the line was too long.
    bool crAside = false;
    for (;;) {
        if (!crAside && d < LineState::kLineSize - 1) {
            // A run of plain characters, while the buffer has room, in one copy:
            // what the steps below would store one by one.
            size_t room = static_cast<size_t>(LineState::kLineSize - 1 - d);
            size_t k = copyToSpecial(f.block.data() + f.next, line.lineBuffer.data() + d,
                                     std::min(room, SourceFile::kBlockSize - f.next));
            d += static_cast<int>(k);
            f.next += k;
        }
        uint8_t c = f.block[f.next] & 0x7F;
        if (c == 0x0A) {
            ++f.next;
            // Both LF and CR LF end a line; only a CR right before the LF is dropped.
            if (!crAside && !as.source.lineCut && d > 0 &&
                line.lineBuffer[static_cast<size_t>(d - 1)] == '\r')
                --d;
            line.lineBuffer[static_cast<size_t>(d)] = '\n';
            return true;
        }
        if (c == 0x1A) {
            size_t n = as.platform.read(f.handle, f.block.data(), SourceFile::kBlockData);
            if (n == 0) return false;
            f.block[n] = 0x1A;
            f.next = 0;
            continue;
        }
        if (crAside) as.source.lineCut = true;
        crAside = false;
        // A line longer than the buffer keeps what fits; the rest is skipped.
        if (d < LineState::kLineSize - 1)
            line.lineBuffer[static_cast<size_t>(d++)] = static_cast<char>(c);
        else if (c == '\r' && !as.source.lineCut)
            crAside = true;
        else
            as.source.lineCut = true;
        ++f.next;
    }
}

bool takeLine(Assembler& as, SourceFile& f, int& d) {
    return (d == 0 && takePlainLine(as, f, d)) || takeCharacters(as, f, d);
}

void closeInclude(Assembler& as) {
    as.platform.close(as.source.include.handle);
    as.source.include.handle = Platform::kNoFile;
    as.source.includeActive = false;
    as.source.otherRead = as.source.sourceEnded;
}

} // namespace

// A main file's line that takePlainLine does not take. Out of line, like the
// next one, so that the read of a usual line needs no stack frame.
bool readOtherMainLine(Assembler& as) {
    SourceStack& src = as.source;
    int d = 0;
    if (takeCharacters(as, src.main, d)) {
        ++src.mainLine;
        return true;
    }
    // Characters after the main file's last line end are not a line.
    src.sourceEnded = src.otherRead = true;
    return false;
}

// A line of the include file, or the end of the source.
bool readOtherLine(Assembler& as) {
    SourceStack& src = as.source;
    int d = 0;
    src.lineFromInclude = src.includeActive;
    if (src.includeActive) {
        ++src.includeLine;
        if (src.endSeen) {
            as.line.lineBuffer[0] = '\n';
            src.endSeen = false;
            closeInclude(as);
            return true;
        }
        if (!takeLine(as, src.include, d)) {
            // The include file's last line, or an empty one behind its last line end.
            as.line.lineBuffer[static_cast<size_t>(d)] = '\n';
            closeInclude(as);
        }
        return true;
    }
    if (src.sourceEnded) return false;
    src.sourceEnded = src.otherRead = true; // END was assembled
    src.endSeen = false;
    return false;
}

void SourceStack::startPass(Assembler& as) {
    if (includeActive) closeInclude(as);
    main.rewind();
    include.rewind();
    includeActive = false;
    endSeen = false;
    sourceEnded = false;
    otherRead = false;
    lineCut = false;
    mainLine = includeLine = 0;
    lineFromInclude = false;
}

bool openInclude(Assembler& as, const std::string& name) {
    SourceStack& src = as.source;
    src.include.handle = as.platform.openRead(name);
    if (src.include.handle == Platform::kNoFile) return false;
    src.include.rewind();
    src.includeActive = src.otherRead = true;
    src.includeName = name;
    src.includeLine = 0;
    if (std::find(src.filesRead.begin(), src.filesRead.end(), name) == src.filesRead.end())
        src.filesRead.push_back(name);
    return true;
}

} // namespace v6809
