#pragma once
// The read of a usual source line, inline for the line loop: a line of the
// main file that lies whole in its block. Every other read is out of line.
#include "core/Assembler.h"
#include "source/CharSet.h"

#include <algorithm>
#include <cstring>

namespace v6809 {

// What a line of the source is copied up to: its line feed, the end mark
// and any byte with bit 7 set, which takeCharacters reads one at a time.
inline constexpr CharSet kSpecialInSource = CharSet::of("\n\x1A") | CharSet::range('\x80', '\xFF');

// The offset of the first line feed, end mark or byte with bit 7 set among the
// first n bytes of p, or n when there is none; the bytes before it are copied
// to the line buffer `to`.
inline size_t copyToSpecial(const uint8_t* p, char* to, size_t n) {
    static_assert(SourceFile::kPadding >= 15, "the search reads behind the block");
    const char* from = reinterpret_cast<const char*>(p);
    size_t k = static_cast<size_t>(scanUntil<kSpecialInSource>(from, from + n) - from);
    std::memcpy(to, from, k);
    return k;
}

// A line that lies whole in the block, short enough for the buffer and made of
// 7-bit characters other than the end mark, is copied in one pass: the buffer
// then holds, up to the line feed, what takeCharacters would put there (a test
// moves the end of a block through lines and compares). Every other line goes through
// takeCharacters. Inline: it is the read of almost every line.
[[gnu::always_inline]] inline bool takePlainLine(Assembler& as, SourceFile& f, int& d) {
    static_assert(SourceFile::kPadding >= SourceFile::kShortLine && SourceFile::kPadding >= 16,
                  "a short line is copied, and the block searched, from within the block");
    size_t next = f.next; // kept aside: the stores into the line buffer may alias it
    const char* from = reinterpret_cast<const char*>(f.block.data() + next);
    // The end mark behind the block's data stops the search.
    size_t i = static_cast<size_t>(scanTo<kSpecialInSource>(from) - from);
    if (i >= LineState::kLineSize || from[i] != '\n') return false;
    char* to = as.line.lineBuffer.data();
    // Most lines are short: copied as a piece of fixed size, what follows the
    // line in it left as the buffer leaves what follows a line.
    if (i < SourceFile::kShortLine)
        std::memcpy(to, from, SourceFile::kShortLine);
    else
        std::memcpy(to, from, i);
    f.next = next + i + 1;
    d = static_cast<int>(i);
    // Both LF and CR LF end a line; only a CR right before the LF is dropped.
    if (d > 0 && from[i - 1] == '\r' && !as.source.lineCut) --d;
    to[d] = '\n';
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
