#pragma once
// Numbers as the disassembler and the tools of the simulator write them:
// upper-case hexadecimal digits, "$" in front where the assembler reads them.
#include <string>

namespace v6809::sim {

// `value` in `digits` hexadecimal digits (the low ones), upper case.
inline std::string hexDigits(unsigned value, int digits) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<size_t>(digits), '0');
    for (int i = digits; i-- > 0; value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return text;
}

// "$12" and "$1234".
inline std::string byteValue(unsigned v) { return std::string(1, '$').append(hexDigits(v & 0xFF, 2)); }
inline std::string wordValue(unsigned v) { return std::string(1, '$').append(hexDigits(v & 0xFFFF, 4)); }

} // namespace v6809::sim
