#pragma once
// The read of a usual source line, inline for the line loop: a line of the
// main file that lies whole in its block. Every other read is out of line.
#include "core/Assembler.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace v6809 {

// The offset of the first line feed, end mark or byte with bit 7 set among the
// first n bytes of p (n at most the line buffer's size), each also copied to the
// line buffer `to`, that byte too, or n when there is none. Sixteen bytes at a time where SSE2
// is there, eight otherwise; both the block and the line buffer have room for
// the bytes a last step reads or writes past n.
inline size_t copyToSpecial(const uint8_t* p, char* to, size_t n) {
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

// The reads other than a usual main-file line: the main file's line that
// takePlainLine does not take, and a line of the include file or the end of
// the source.
bool readOtherMainLine(Assembler& as);
bool readOtherLine(Assembler& as);

// Fills the line buffer with the next line of the innermost include file or the main
// file; false when the main source has ended.
inline bool readSourceLine(Assembler& as) {
    SourceStack& src = as.source;
    if (src.otherRead || src.endSeen) return readOtherLine(as);
    src.lineDepth = 0;
    int d = 0;
    if (!takePlainLine(as, src.main, d)) return readOtherMainLine(as);
    ++src.main.line;
    return true;
}

} // namespace v6809
