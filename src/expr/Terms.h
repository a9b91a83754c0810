#pragma once
#include "core/Assembler.h"
#include "expr/Value80.h"
#include "source/CharClass.h"

#include <algorithm>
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

// The value of one term (a token as classifyTerm takes it): a symbol, a
// number or a character constant.
bool scanTerm(Assembler& as, std::string_view token, Value80& value);

// The number rules, in one place: a radix prefix ("%", "@", "$"), else the
// RADIX setting, else the suffix letter; digits of the radix; a terminator
// that is consumed; nothing behind it. A fault is "UNDEFINED SYMBOL" unless
// `silent`; false then, `value` unchanged.
bool readNumber(Assembler& as, std::string_view token, bool silent, Value80& value);

} // namespace v6809
