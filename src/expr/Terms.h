#pragma once
#include "core/Assembler.h"
#include "expr/Value80.h"
#include "source/CharClass.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace v6809 {

// What the term scanner takes a token for; the rules that decide it are
// classifyTerm's alone.
enum class TermKind : uint8_t {
    Character, // a character constant: the token starts with a quote
    Number,    // a number: a radix prefix and more, or a digit and no local label
    HexOrName, // a name ending in "H", first tried as a hexadecimal number
    Name,      // a symbol
};

struct TermClass {
    TermKind kind;
    bool local;        // a local-label name, as isLocalName decides
    size_t nameLength; // of the name the token makes: up to 32 characters, up to a NUL
};

// How the term scanner reads `token`: a quoted string, or a plain term, which
// holds no NUL (a NUL ends every term) and has 32 bytes behind its start that
// may be read (it lies in the line); not empty, "*" already made "$".
inline TermClass classifyTerm(const Assembler& as, std::string_view token) {
    char first = token[0];
    // The name the token makes: its first 32 characters (only a quoted
    // string holds a NUL).
    size_t length = std::min<size_t>(token.size(), 32);
    char mark = as.localLabels.localLabelChar;
    bool local = length >= 2 && (token[0] == mark || token[length - 1] == mark);
    TermKind kind = TermKind::Name;
    if (first == '\'' || first == '"')
        kind = TermKind::Character;
    else if ((first == '%' || first == '@' || first == '$') && token.size() >= 2)
        kind = TermKind::Number;
    else if (!local && isDigit(first))
        kind = TermKind::Number;
    else if (token.size() > 1 && toUpperChar(token.back()) == 'H')
        kind = TermKind::HexOrName;
    return {kind, local, length};
}

namespace termdetail {
unsigned suffixRadix(const Assembler& as, char last);
bool isTerminator(unsigned radix, char c);
bool badNumber(Assembler& as, bool silent, std::string_view token);
bool characterConstant(Assembler& as, std::string_view token, Value80& value);
// A term classifyTerm takes for a name, or for a name that may be a
// hexadecimal number.
bool nameTerm(Assembler& as, std::string_view token, TermClass c, Value80& value);

// The value of every digit character; 0xFF for the others.
inline constexpr std::array<uint8_t, 256> kDigitValue = [] {
    std::array<uint8_t, 256> value{};
    value.fill(0xFF);
    for (int c = '0'; c <= '9'; ++c) value[static_cast<size_t>(c)] = static_cast<uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        value[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'A' + 10);
        value[static_cast<size_t>(c + 32)] = static_cast<uint8_t>(c - 'A' + 10);
    }
    return value;
}();
} // namespace termdetail

// The number rules, in one place: a radix prefix ("%", "@", "$"), else the
// RADIX setting, else the suffix letter, gives the radix; digits of it
// follow; a terminator (the radix's letter, or ":") ends them and is
// consumed; nothing may stand behind it. A fault is "UNDEFINED SYMBOL" unless
// `silent`; false then, `value` unchanged. Inline: a number is as common an
// operand as a name.
inline bool readNumber(Assembler& as, std::string_view token, bool silent, Value80& value) {
    using namespace termdetail;
    const char* p = token.data();
    const char* end = p + token.size();
    unsigned radix = *p == '%' ? 2 : *p == '@' ? 8 : *p == '$' ? 16 : 0;
    if (radix != 0)
        ++p;
    else
        radix = suffixRadix(as, end[-1]);
    // Digit by digit: sixteen digits of any radix fit 64 bits, more take the
    // full 80 (the bits carried out of bit 79 are dropped at the end).
    const char* first = p;
    auto digit = [](char c) { return kDigitValue[static_cast<uint8_t>(c)]; };
    uint64_t small = 0;
    for (const char* shortEnd = end - first > 16 ? first + 16 : end; p < shortEnd && digit(*p) < radix; ++p)
        small = small * radix + digit(*p);
    Value80::Wide v = small;
    for (; p < end && digit(*p) < radix; ++p) v = v * radix + digit(*p);
    if (p == first) return badNumber(as, silent, token);
    if (p < end && isTerminator(radix, *p)) ++p;
    if (p != end) return badNumber(as, silent, token);
    value = Value80::fromWide(v & Value80::kMask);
    return true;
}

// The value of one term (a token as classifyTerm takes it): a symbol, a
// number or a character constant.
inline bool scanTerm(Assembler& as, std::string_view token, Value80& value) {
    value = Value80();
    if (token.empty()) return false;
    // The location, with room behind it for the name to be made.
    static constexpr std::array<char, 32> kLocation{'$'};
    if (token == "*") token = std::string_view(kLocation.data(), 1);
    TermClass c = classifyTerm(as, token);
    switch (c.kind) {
    case TermKind::Character: return termdetail::characterConstant(as, token, value);
    case TermKind::Number: return readNumber(as, token, false, value);
    case TermKind::HexOrName:
    case TermKind::Name: break;
    }
    return termdetail::nameTerm(as, token, c, value);
}

} // namespace v6809
