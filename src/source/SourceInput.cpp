#include "source/SourceInput.h"

#include "core/Assembler.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace v6809 {

namespace {

// The offset of the first line feed, end mark or byte with bit 7 set among the
// first n bytes of p (n at most the line buffer's size), each also copied to the
// line buffer `to`, that byte too, or n when there is none. Sixteen bytes at a time where SSE2
// is there, eight otherwise; both the block and the line buffer have room for
// the bytes a last step reads or writes past n.
size_t copyToSpecial(const uint8_t* p, char* to, size_t n) {
    static_assert(SourceFile::kPadding >= 16 && LineState::kLinePadding >= 16);
    size_t i = 0;
#if defined(__SSE2__)
    // With bit 4 set, the line feed 0A and the mark 1A are both 1A, and no
    // other byte is: one comparison finds either.
    const __m128i bit4 = _mm_set1_epi8(0x10), marks = _mm_set1_epi8(0x1A);
    // The first step is taken even for n = 0: the result is bounded by n.
    do {
        __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), w);
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(w, bit4), marks), w);
        if (unsigned special = static_cast<unsigned>(_mm_movemask_epi8(hit)); special != 0)
            return std::min(n, i + static_cast<size_t>(std::countr_zero(special)));
        i += 16;
    } while (i < n);
    return n;
#else
    if constexpr (std::endian::native == std::endian::little) {
        // A byte of w ^ 0A..0A or w ^ 1A..1A is zero where w holds a line feed or
        // the mark; the lowest byte that (x - 01..01) & ~x & 80..80 flags is the
        // first zero byte of x.
        constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
        constexpr uint64_t kFeeds = 0x0A * kOnes, kMarks = 0x1A * kOnes;
        for (; i < n; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            std::memcpy(to + i, &w, 8);
            uint64_t feed = w ^ kFeeds, mark = w ^ kMarks;
            uint64_t special = (((feed - kOnes) & ~feed) | ((mark - kOnes) & ~mark) | w) & kHighs;
            if (special != 0) return std::min(n, i + static_cast<size_t>(std::countr_zero(special)) / 8);
        }
        return n;
    }
    for (; i < n; ++i) {
        uint8_t c = p[i];
        to[i] = static_cast<char>(c);
        if (c == 0x0A || c == 0x1A || c >= 0x80) return i;
    }
    return n;
#endif
}

// A line that lies whole in the block, short enough for the buffer and made of
// 7-bit characters other than the end mark, is copied in one pass; every other
// line goes through takeCharacters. Inline: it is the read of almost every line.
[[gnu::always_inline]] inline bool takePlainLine(Assembler& as, SourceFile& f, int& d) {
    size_t next = f.next; // kept aside: the stores into the line buffer may alias it
    const uint8_t* from = f.block.data() + next;
    size_t available = std::min(SourceFile::kBlockSize - next, static_cast<size_t>(LineState::kLineSize));
    char* to = as.line.lineBuffer.data();
    size_t i = copyToSpecial(from, to, available);
    if (i == available || from[i] != 0x0A) return false;
    f.next = next + i + 1;
    d = static_cast<int>(i);
    // Both LF and CR LF end a line; only a CR right before the LF is dropped.
    // The line feed was copied with the line: only a dropped CR moves it.
    if (d > 0 && from[i - 1] == '\r' && !as.source.lineCut) to[--d] = '\n';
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

// A main file's line that takePlainLine does not take. Out of line, like the
// next one, so that the read of a usual line needs no stack frame.
[[gnu::noinline]] bool readOtherMainLine(Assembler& as) {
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
[[gnu::noinline]] bool readOtherLine(Assembler& as) {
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

} // namespace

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

bool readSourceLine(Assembler& as) {
    SourceStack& src = as.source;
    if (src.otherRead || src.endSeen) return readOtherLine(as);
    src.lineFromInclude = false;
    int d = 0;
    if (!takePlainLine(as, src.main, d)) return readOtherMainLine(as);
    ++src.mainLine;
    return true;
}

} // namespace v6809
