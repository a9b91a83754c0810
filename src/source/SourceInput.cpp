#include "source/SourceInput.h"

#include "core/Assembler.h"

#include <bit>
#include <cstring>

namespace v6809 {

namespace {

// A line that lies whole in the block, short enough for the buffer and made of
// 7-bit characters other than the end mark, is copied in one pass, eight bytes
// at a time; every other line goes through takeCharacters.
bool takePlainLine(Assembler& as, SourceFile& f, int& d) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    constexpr uint64_t kFeeds = 0x0A * kOnes, kMarks = 0x1A * kOnes;
    const uint8_t* from = f.block.data() + f.next;
    size_t available = f.block.size() - f.next;
    char* to = as.line.lineBuffer.data();
    constexpr size_t kRoom = LineState::kLineSize; // the line feed included
    size_t i = 0;
    // A byte of w ^ 0A..0A or w ^ 1A..1A is zero where w holds a line feed or
    // the mark; the lowest byte that (x - 01..01) & ~x & 80..80 flags is the
    // first zero byte of x.
    if constexpr (std::endian::native == std::endian::little) {
        while (i + 8 <= available && i + 8 <= kRoom) {
            uint64_t w;
            std::memcpy(&w, from + i, 8);
            std::memcpy(to + i, &w, 8);
            uint64_t feed = w ^ kFeeds, mark = w ^ kMarks;
            uint64_t special = (((feed - kOnes) & ~feed) | ((mark - kOnes) & ~mark) | w) & kHighs;
            if (special != 0) {
                i += static_cast<size_t>(std::countr_zero(special)) / 8;
                break;
            }
            i += 8;
        }
    }
    for (;; ++i) {
        if (i >= available || i >= kRoom) return false;
        uint8_t c = from[i];
        if (c == 0x0A) break;
        if (c >= 0x80 || c == 0x1A) return false;
        to[i] = static_cast<char>(c);
    }
    d = static_cast<int>(i);
    // Both LF and CR LF end a line; only a CR right before the LF is dropped.
    if (d > 0 && to[d - 1] == '\r' && !as.source.lineCut) --d;
    to[d] = '\n';
    f.next += i + 1;
    return true;
}

// Copies characters of f into the line buffer up to a line end. Returns false
// when the file has no more data; the characters taken so far stay in the buffer.
// Kept out of line: most lines never need it.
[[gnu::noinline]] bool takeCharacters(Assembler& as, SourceFile& f, int& d) {
    LineState& line = as.line;
    // A CR that no longer fits the buffer is kept aside: before the LF it is the
    // line end, anything else after it means the line was too long.
    bool crAside = false;
    for (;;) {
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
}

} // namespace

void SourceStack::startPass(Assembler& as) {
    if (includeActive) closeInclude(as);
    main.rewind();
    include.rewind();
    includeActive = false;
    endSeen = false;
    sourceEnded = false;
    lineCut = false;
}

void readSourceLine(Assembler& as) {
    SourceStack& src = as.source;
    int d = 0;
    if (src.includeActive) {
        if (src.endSeen) {
            as.line.lineBuffer[0] = '\n';
            src.endSeen = false;
            closeInclude(as);
            return;
        }
        if (!takeLine(as, src.include, d)) {
            // The include file's last line, or an empty one behind its last line end.
            as.line.lineBuffer[static_cast<size_t>(d)] = '\n';
            closeInclude(as);
        }
        return;
    }
    if (src.sourceEnded) return;
    if (src.endSeen) {
        src.sourceEnded = true;
        src.endSeen = false;
        return;
    }
    // Characters after the main file's last line end are not a line.
    if (!takeLine(as, src.main, d)) src.sourceEnded = true;
}

} // namespace v6809
