#pragma once
#include "core/Assembler.h"
#include "expr/Value80.h"
#include "source/CharClass.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace v6809 {

// The value of one term: a symbol, a number or a character constant.
bool scanTerm(Assembler& as, std::string_view token, Value80& value);
// The same for the term at [start, end) of the line buffer (0 <= start <= end
// <= the line's size), which holds no NUL: the term scan ends at one.
bool scanLineTerm(Assembler& as, int start, int end, Value80& value);
// The same for a term that scanTerm reads as a name: one that starts with
// none of $ % @ * ' " or a digit, and does not end with "H".
bool scanLineName(Assembler& as, int start, int end, Value80& value);

// The value of every digit character, -1 for the others.
inline constexpr std::array<int8_t, 256> kDigitValue = [] {
    std::array<int8_t, 256> value{};
    value.fill(-1);
    for (int c = '0'; c <= '9'; ++c) value[static_cast<size_t>(c)] = static_cast<int8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        value[static_cast<size_t>(c)] = static_cast<int8_t>(c - 'A' + 10);
        value[static_cast<size_t>(c + 32)] = static_cast<int8_t>(c - 'A' + 10);
    }
    return value;
}();

// Where the digits of `radix` that start at `first` of the line end, and
// their value in v (kept to 64 bits; the callers bound the digit count).
inline int lineDigitsEnd(const char* text, int first, unsigned radix, uint64_t& v) {
    v = 0;
    int i = first;
    for (unsigned d; i < LineState::kLineSize &&
                     (d = static_cast<unsigned>(kDigitValue[static_cast<uint8_t>(text[i])])) < radix;
         ++i)
        v = v * radix + d;
    return i;
}

// The digits of a number at `start` of the line that scanTerm reads without
// its general rules: "$" and up to sixteen hexadecimal digits, or up to
// eighteen decimal digits while no RADIX is set and local labels do not
// start with a digit. Sets `end` behind the digits and the value; false
// (and nothing set) when no such number stands there. Inline: a number is
// as common an operand as a name.
inline bool scanLineNumber(const Assembler& as, int start, int& end, Value80& value) {
    if (start < 0 || start >= LineState::kLineSize) return false;
    const char* text = as.line.lineBuffer.data();
    bool hex = text[start] == '$';
    if (!hex && (as.expr.defaultRadix != 0 || isDigit(as.localLabels.localLabelChar))) return false;
    int first = hex ? start + 1 : start;
    unsigned radix = hex ? 16 : 10;
    uint64_t v;
    int i = lineDigitsEnd(text, first, radix, v);
    if (i == first || i - first > (hex ? 16 : 18)) return false;
    end = i;
    value = Value80::fromWide(v);
    return true;
}

} // namespace v6809
