#pragma once
// Scanning helpers every parser of a source line uses.
#include "source/LineState.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace v6809 {

struct Assembler;

constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }
constexpr char toUpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr char hexDigit(unsigned n) { return static_cast<char>(n <= 9 ? n + 0x30 : n + 0x37); }
// The characters that may follow an operand.
constexpr bool isOperandEnd(char c) { return c == '\t' || c == '\n' || c == ';' || c == ' '; }

// Where the blanks and tabs from p on end. Indentation by blanks goes eight
// at a time.
inline int blanksEnd(const LineState& line, int p) {
    if (line.at(p) == ' ') {
        constexpr uint64_t kEightBlanks = 0x2020202020202020u;
        uint64_t w;
        while (p >= 0 && p + 8 <= LineState::kLineSize &&
               (std::memcpy(&w, line.lineBuffer.data() + p, 8), w == kEightBlanks))
            p += 8;
    }
    while (isBlank(line.at(p))) ++p;
    return p;
}

// Inline: every field and operand parser calls it, most often to skip nothing.
inline void skipBlanks(LineState& line) { line.scanPtr = blanksEnd(line, line.scanPtr); }

// Upper-cases a..z in place up to the first NUL or line feed.
void toUpperLine(std::string& text);
void clearSymbolWork(LineState& line);
void appendHexByte(std::string& out, unsigned b);
// A decimal number right-aligned in `width` columns, padded with `fill`.
std::string decimal(unsigned value, size_t width = 0, char fill = ' ');

// False for the character of a one-character quoted constant at or just
// behind the scan position, such as the blank of ' '.
bool outsideQuotes(const LineState& line, char c);
bool isFieldDelimiter(const LineState& line, char c);
bool isListDelimiter(const LineState& line, char c);
// The same for the character at position p, as if the scan stood there.
bool isFieldDelimiterAt(const LineState& line, int p);
bool isListDelimiterAt(const LineState& line, int p);

} // namespace v6809
