#include "source/SourceInput.h"

#include "core/Assembler.h"

#include <cstring>

namespace v6809 {

namespace {

// Whether any of the n bytes has bit 7 set or is the end mark 0x1A, eight bytes
// at a time: a byte of w ^ 0x1A..1A is zero exactly where w holds the mark.
bool hasSpecialByte(const uint8_t* p, size_t n) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u, kMarks = 0x1A * kOnes;
    uint64_t special = 0;
    auto add = [&](size_t at) {
        uint64_t w;
        std::memcpy(&w, p + at, 8);
        uint64_t x = w ^ kMarks;
        special |= w | ((x - kOnes) & ~x);
    };
    if (n < 8) {
        for (size_t i = 0; i < n; ++i) special |= p[i] == 0x1A ? kHighs : p[i];
    } else {
        for (size_t i = 0; i + 8 <= n; i += 8) add(i);
        add(n - 8); // the last bytes, overlapping the words before
    }
    return (special & kHighs) != 0;
}

// A line that lies whole in the block, short enough for the buffer and made of
// 7-bit characters other than the end mark, is copied in one piece; every other
// line goes through takeLine character by character.
bool takePlainLine(Assembler& as, SourceFile& f, int& d) {
    const uint8_t* from = f.block.data() + f.next;
    const void* end = std::memchr(from, '\n', f.block.size() - f.next);
    if (end == nullptr) return false;
    size_t n = static_cast<size_t>(static_cast<const uint8_t*>(end) - from);
    if (n > LineState::kLineSize - 1) return false;
    if (hasSpecialByte(from, n)) return false;
    char* to = as.line.lineBuffer.data();
    std::memcpy(to, from, n);
    d = static_cast<int>(n);
    // Both LF and CR LF end a line; only a CR right before the LF is dropped.
    if (d > 0 && to[d - 1] == '\r' && !as.source.lineCut) --d;
    to[d] = '\n';
    f.next += n + 1;
    return true;
}

// Copies characters of f into the line buffer up to a line end. Returns false
// when the file has no more data; the characters taken so far stay in the buffer.
bool takeCharacters(Assembler& as, SourceFile& f, int& d) {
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
