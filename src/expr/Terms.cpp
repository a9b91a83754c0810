#include "expr/Terms.h"

#include "core/Assembler.h"
#include "core/Diagnostics.h"
#include "source/CharClass.h"
#include "symbols/LocalLabels.h"
#include "symbols/SymbolLookup.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace v6809 {

namespace {

// A terminator ends the digits of a number and is consumed.
bool isTerminator(unsigned radix, char c) {
    if (c == ':') return true;
    char u = toUpperChar(c);
    switch (radix) {
    case 2: return u == 'B';
    case 8: return u == 'O' || u == 'Q';
    case 16: return u == 'H';
    default: return u == 'D';
    }
}

// The radix of a number without prefix: the RADIX setting, else the suffix letter.
unsigned radixOf(Assembler& as, std::string_view token) {
    if (as.expr.defaultRadix != 0) return static_cast<unsigned>(as.expr.defaultRadix);
    switch (toUpperChar(token.back())) {
    case 'H': return 16;
    case 'B': return 2;
    case 'O':
    case 'Q': return 8;
    default: return 10;
    }
}

// An error about the term `token`, which names it and points at it.
[[gnu::cold, gnu::noinline]] void termError(Assembler& as, ErrorCode code, std::string_view token) {
    ErrorDetail* d = reportError(as, code, positionInLine(as, token));
    if (d == nullptr) return;
    d->subject = token;
    // 'A'-'9': the "-" between the quotes went with the second constant.
    if (code == ErrorCode::UndefinedSymbol && token.find('\'') != std::string_view::npos)
        d->note = "an operator character between two quotes belongs to a constant";
}

// Digit by digit over the full 80 bits; a wrong digit, no digit, or anything
// left behind the terminator is "UNDEFINED SYMBOL" unless `silent`.
bool parseDigits(Assembler& as, std::string_view token, size_t start, unsigned radix, bool silent,
                 Value80& value) {
    if (radix != 2 && radix != 8 && radix != 16) radix = 10;
    // The value grows in 64 bits while it is short, in the full width after.
    uint64_t small = 0;
    Value80::Wide v = 0;
    bool wide = false;
    size_t i = start;
    int digits = 0;
    bool good = true;
    for (; i < token.size(); ++i) {
        char c = token[i];
        int d = kDigitValue[static_cast<uint8_t>(c)];
        if (d < 0 || static_cast<unsigned>(d) >= radix) {
            // No terminator is a digit of its own radix.
            if (isTerminator(radix, c)) {
                ++i;
            } else {
                good = false;
            }
            break;
        }
        ++digits;
        if (!wide && (small >> 56) == 0) {
            small = small * radix + static_cast<unsigned>(d);
            continue;
        }
        if (!wide) v = small;
        wide = true;
        v = (v * radix + static_cast<unsigned>(d)) & Value80::kMask;
    }
    if (!wide) v = small;
    if (!good || digits == 0 || i != token.size()) {
        if (!silent && !as.expr.quietUndefined) termError(as, ErrorCode::UndefinedSymbol, token);
        return false;
    }
    value = Value80::fromWide(v);
    return true;
}

bool parseNumber(Assembler& as, std::string_view token, bool silent, Value80& value) {
    switch (token[0]) {
    case '%': return parseDigits(as, token, 1, 2, silent, value);
    case '@': return parseDigits(as, token, 1, 8, silent, value);
    case '$': return parseDigits(as, token, 1, 16, silent, value);
    default: return parseDigits(as, token, 0, radixOf(as, token), silent, value);
    }
}

bool characterConstant(Assembler& as, std::string_view token, Value80& value) {
    ExprState& e = as.expr;
    char quote = token[0];
    std::string_view body = token.substr(1);
    if (quote == '"') {
        if (body.empty() || body.back() != '"') {
            reportError(as, ErrorCode::IllegalAsciiDesignator);
            return false;
        }
        body.remove_suffix(1);
    } else if (!body.empty() && body.back() == '\'') {
        body.remove_suffix(1);
    }
    if (e.twoChar && body.size() == 2 && token.size() == 4 && token.back() == quote) {
        struct Pair {
            char a, b;
            uint8_t code;
        };
        static constexpr Pair kPairs[] = {
            {'S', 'P', 32}, {'H', 'T', 9}, {'L', 'F', 10}, {'C', 'R', 13}, {'N', 'L', 0}};
        for (const Pair& p : kPairs)
            if (toUpperChar(body[0]) == p.a && toUpperChar(body[1]) == p.b) {
                value = Value80::fromWide(p.code);
                e.twoCharAt = e.quoteAt;
                e.stringChars.assign(1, static_cast<char>(p.code));
                return true;
            }
    }
    Value80::Wide v = 0;
    if (e.firstCharMode) {
        // Byte data take the string's characters one by one; its value is the first.
        e.stringChars.assign(body.begin(), body.end());
        if (!body.empty()) v = static_cast<uint8_t>(body[0]);
    } else {
        // The last character is the lowest byte; a longer constant keeps its last ten.
        size_t n = body.size() < 10 ? body.size() : 10;
        for (size_t i = body.size() - n; i < body.size(); ++i) v = (v << 8) | static_cast<uint8_t>(body[i]);
    }
    value = Value80::fromWide(v);
    return true;
}

// `local`: isLocalName's answer for the name, which the caller has at hand.
[[gnu::always_inline]] inline bool symbolTerm(Assembler& as, const SymbolName& name, bool local,
                                              std::string_view token, Value80& value) {
    ExprState& e = as.expr;
    if (findSymbol(as, name, local, e.operandIndex, false)) {
        const SymbolRecord& r = *as.symbols.foundRecord;
        value = r.has(symflag::External) ? Value80() : r.value;
        if (e.firstSegmentMark == 1) {
            e.result.segment = r.segment;
        } else if (r.segment != e.result.segment) {
            termError(as, ErrorCode::NotSameSegment, token);
            return false;
        }
        ++e.firstSegmentMark;
        if (r.has(symflag::Relocatable)) {
            OperandToken& t = e.current();
            t.relocatable = e.termCounter == 1 ? true : !t.relocatable;
            if (r.has(symflag::External)) {
                e.externalTerm = true;
            } else {
                e.sectionParity[r.section >> 6] ^= uint64_t{1} << (r.section & 63);
                ++e.relocatableTerms;
            }
        }
        return true;
    }
    if (as.run.passNumber == 2 || e.checkUnknownNames) return parseNumber(as, token, false, value);
    // Pass 1 takes an unknown name as a forward reference worth 0.
    value = Value80();
    e.result.segment = lineLocationSegment(as);
    ++e.firstSegmentMark;
    return true;
}

// The commonest numbers, $ and hexadecimal digits or decimal digits alone, read
// straight to their value: what parseNumber gives them, in one loop. False
// leaves the token to the general rules.
bool plainNumber(const Assembler& as, std::string_view token, Value80& value) {
    size_t from;
    unsigned radix;
    if (token[0] == '$') {
        from = 1;
        radix = 16;
        if (token.size() < 2 || token.size() > 17) return false;
    } else {
        // Digits only: no suffix, so RADIX 0 reads them as decimal, and they are
        // not local unless the local-label character is a digit.
        from = 0;
        radix = 10;
        if (token.size() > 18 || as.expr.defaultRadix != 0 || isDigit(as.localLabels.localLabelChar))
            return false;
    }
    uint64_t v = 0;
    for (size_t i = from; i < token.size(); ++i) {
        int d = kDigitValue[static_cast<uint8_t>(token[i])];
        if (d < 0 || static_cast<unsigned>(d) >= radix) return false;
        v = v * radix + static_cast<unsigned>(d);
    }
    value = Value80::fromWide(v);
    return true;
}

} // namespace

bool scanTerm(Assembler& as, std::string_view token, Value80& value) {
    value = Value80();
    if (token.empty()) return false;
    if ((token[0] == '$' || isDigit(token[0])) && plainNumber(as, token, value)) return true;
    if (token == "*") token = "$";
    if (token[0] == '\'' || token[0] == '"') return characterConstant(as, token, value);
    if ((token[0] == '%' || token[0] == '@' || token[0] == '$') && token.size() >= 2)
        return parseNumber(as, token, false, value);
    // The name the token makes (makeName's), and whether it is local: a short
    // token a character at a time, a longer one with memchr and memcpy.
    SymbolName name{};
    size_t length = 0;
    if (token.size() <= 8) {
        while (length < token.size() && token[length] != '\0') {
            name[length] = token[length];
            ++length;
        }
    } else {
        name = makeName(token);
        length = nameLength(name);
    }
    char mark = as.localLabels.localLabelChar;
    bool local = length >= 2 && (name[0] == mark || name[length - 1] == mark);
    if (!local && isDigit(token[0])) return parseNumber(as, token, false, value);

    if (token.size() > 1 && toUpperChar(token.back()) == 'H') {
        // A name like FFH may be a hexadecimal number; RADIX 2 or 8 make the trial loud.
        int radix = as.expr.defaultRadix;
        bool silent = radix == 0 || radix == 16;
        Value80 number;
        if (parseNumber(as, token, silent, number)) {
            if (as.run.passNumber == 1) {
                value = number;
                return true;
            }
            OperandToken& t = as.expr.current();
            bool forward = t.forward;
            value = number; // also when the term fails, so that the operand keeps its pass-1 size
            if (lookupSymbol(as, name, as.expr.operandIndex, local)) {
                termError(as, ErrorCode::HexAndSymbolIdentical, token);
                return false;
            }
            t.forward = forward;
            return true;
        }
        if (!silent) return false;
    }
    return symbolTerm(as, name, local, token, value);
}

bool scanLineName(Assembler& as, int start, int end, Value80& value) {
    const char* text = as.line.lineBuffer.data() + start;
    std::string_view token(text, static_cast<size_t>(end - start));
    // The name scanTerm would make, as the term holds no NUL.
    value = Value80();
    size_t length = token.size() < 32 ? token.size() : 32;
    SymbolName name = plainName(text, length);
    char mark = as.localLabels.localLabelChar;
    bool local = length >= 2 && (name[0] == mark || name[length - 1] == mark);
    return symbolTerm(as, name, local, token, value);
}

namespace {

// The first characters of a term that scanLineName does not read: a number, a
// character constant, "*" or none.
constexpr std::array<bool, 256> kSpecialFirst = [] {
    std::array<bool, 256> special{};
    for (char c : std::string_view("$%@'\"*")) special[static_cast<uint8_t>(c)] = true;
    for (char c = '0'; c <= '9'; ++c) special[static_cast<uint8_t>(c)] = true;
    special[0] = true;
    return special;
}();

} // namespace

bool scanLineTerm(Assembler& as, int start, int end, Value80& value) {
    const char* text = as.line.lineBuffer.data() + start;
    std::string_view token(text, static_cast<size_t>(end - start));
    // A name that cannot be a number, the commonest term, is read straight
    // from the line: every term but a number, a character constant or "*"
    // that does not end with "H" is one for scanTerm (a local label too).
    char c = token.empty() ? '\0' : token[0];
    if (!kSpecialFirst[static_cast<uint8_t>(c)] && !(token.size() > 1 && toUpperChar(token.back()) == 'H'))
        return scanLineName(as, start, end, value);
    // The next commonest, a plain number, as scanTerm reads it first.
    if ((c == '$' || isDigit(c)) && plainNumber(as, token, value)) return true;
    return scanTerm(as, token, value);
}

} // namespace v6809
