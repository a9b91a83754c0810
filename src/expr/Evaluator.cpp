#include "core/Assembler.h"
#include "core/Diagnostics.h"
#include "expr/Expr.h"
#include "expr/Operators.h"
#include "expr/Terms.h"
#include "source/CharClass.h"

#include <array>
#include <bit>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace v6809 {

namespace {

struct OperatorEntry {
    std::string_view text; // compared blank padded to six characters
    uint8_t incoming;
    uint8_t stacked;
    uint8_t code;
    Operation operation;
};

// clang-format off
// text       incoming stacked code operation
constexpr std::array<OperatorEntry, 35> kOperators{{
    {"(", 7, 0, 0, op::openParen},
    {"+", 4, 4, 1, op::add},
    {"-", 4, 4, 2, op::subtract},
    {"*", 5, 5, 3, op::multiply},
    {"/", 5, 5, 4, op::divide},
    {"**", 6, 5, 5, op::power},
    {"\\", 7, 6, 8, op::logicalNot},
    {"!", 7, 6, 8, op::logicalNot},
    {".NOT.", 7, 6, 8, op::logicalNot},
    {"&", 3, 3, 9, op::bitAnd},
    {".AND.", 3, 3, 9, op::bitAnd},
    {"^", 2, 2, 10, op::bitOr},
    {".OR.", 2, 2, 10, op::bitOr},
    {".XOR.", 2, 2, 11, op::bitXor},
    {"=", 1, 1, 12, op::equal},
    {".EQ.", 1, 1, 12, op::equal},
    {">", 1, 1, 13, op::signedGreater},
    {".GT.", 1, 1, 13, op::signedGreater},
    {"<", 1, 1, 14, op::signedLess},
    {".LT.", 1, 1, 14, op::signedLess},
    {".UGT.", 1, 1, 15, op::unsignedGreater},
    {".ULT.", 1, 1, 16, op::unsignedLess},
    {".SHR.", 5, 4, 17, op::shiftRight},
    {".SHL.", 5, 4, 18, op::shiftLeft},
    {".MOD.", 5, 5, 19, op::remainder},
    {">", 7, 6, 20, op::highByte},
    {".HIGH.", 7, 6, 20, op::highByte},
    {"<", 7, 6, 21, op::lowByte},
    {".LOW.", 7, 6, 21, op::lowByte},
    {")", 0, 0, 22, op::closeParen},
    {"+", 7, 6, 6, op::unaryPlus},
    {"-", 7, 6, 7, op::negate},
    {"<<", 5, 4, 18, op::shiftLeft},  // as .SHL.: the spelling of other assemblers
    {">>", 5, 4, 17, op::shiftRight}, // as .SHR.
    {"", 0, 0, 0, op::fail},
}};
// clang-format on

constexpr size_t kEndOfTable = 34;
constexpr size_t kShiftLeftIndex = 32;
constexpr size_t kShiftRightIndex = 33;
constexpr uint8_t kOpenCode = 0;
constexpr uint8_t kCloseCode = 22;
constexpr uint8_t kSentinel = 255;

constexpr bool operatorTableIntact() {
    for (size_t i = 0; i < kEndOfTable; ++i)
        if (kOperators[i].text.empty() || kOperators[i].text.size() > 6) return false;
    return kOperators[kEndOfTable].text.empty() && kOperators[0].code == kOpenCode &&
           kOperators[29].code == kCloseCode;
}
static_assert(operatorTableIntact(), "every operator but the last has a text of at most six characters");

// The first entry whose text is the one character c, for every c: a single
// operator character is found with one table read.
constexpr std::array<uint8_t, 256> kSingleOperator = [] {
    std::array<uint8_t, 256> index{};
    index.fill(kEndOfTable);
    for (size_t i = kEndOfTable; i-- > 0;)
        if (kOperators[i].text.size() == 1)
            index[static_cast<uint8_t>(kOperators[i].text[0])] = static_cast<uint8_t>(i);
    return index;
}();
constexpr size_t kPowerIndex = 5;
static_assert(kOperators[kPowerIndex].text == "**", "** is the only two-character operator without dots");
constexpr size_t kMinusIndex = 2;
constexpr size_t kNegateIndex = 31;
static_assert(kOperators[kMinusIndex].text == "-" && kOperators[kNegateIndex].operation == op::negate);
static_assert(kSingleOperator['>'] == 16 && kSingleOperator['<'] == 18 && kSingleOperator['+'] == 1 &&
                  kSingleOperator['-'] == 2,
              "the infix forms come before the prefix forms of the same character");

// The characters that end a plain term whatever follows them.
constexpr std::array<bool, 256> kEndsTerm = [] {
    std::array<bool, 256> ends{};
    for (char c : {'\n', ',', ' ', '\t', ';', ']', '\0'}) ends[static_cast<uint8_t>(c)] = true;
    return ends;
}();

// The characters that may end a plain term, depending on what surrounds them;
// every other character simply belongs to it.
constexpr std::array<bool, 256> kMayEndTerm = [] {
    std::array<bool, 256> may = kEndsTerm;
    may['.'] = true;
    for (size_t c = 0; c < may.size(); ++c)
        if (kSingleOperator[c] != kEndOfTable) may[c] = true;
    return may;
}();

// What the evaluation loop makes of a character where a term or an operator
// may start.
enum class Starts : uint8_t { Other, Term, End, Dot };
constexpr std::array<Starts, 256> kStarts = [] {
    std::array<Starts, 256> starts{};
    for (int c = 0; c < 256; ++c) {
        char ch = static_cast<char>(c);
        if (isLetter(ch) || isDigit(ch) || ch == '_' || ch == '$' || ch == '\'' || ch == '"')
            starts[static_cast<size_t>(c)] = Starts::Term;
    }
    for (char c : {'\n', ',', '\t', ';', '\0'}) starts[static_cast<uint8_t>(c)] = Starts::End;
    starts['.'] = Starts::Dot;
    return starts;
}();

// An operator text of up to eight characters as one number, a character a byte.
constexpr uint64_t packText(std::string_view text) {
    uint64_t key = 0;
    for (size_t i = 0; i < text.size() && i < 8; ++i)
        key |= static_cast<uint64_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    return key;
}

struct DottedOperator {
    uint64_t key = 0;
    uint8_t index = 0;
};

// The dotted operators by their packed text, open-addressed; a text is in the
// table once, at its first entry.
constexpr size_t kDottedSlots = 64;
constexpr size_t dottedSlot(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 58); }
constexpr auto kDotted = [] {
    std::array<DottedOperator, kDottedSlots> dotted{};
    for (size_t i = 0; i < kEndOfTable; ++i) {
        if (kOperators[i].text[0] != '.') continue;
        uint64_t key = packText(kOperators[i].text);
        size_t slot = dottedSlot(key);
        while (dotted[slot].key != 0 && dotted[slot].key != key) slot = (slot + 1) % kDottedSlots;
        if (dotted[slot].key == 0) dotted[slot] = {key, static_cast<uint8_t>(i)};
    }
    return dotted;
}();

// The table index of a dotted operator by its packed upper-case text.
size_t findDotted(uint64_t key) {
    for (size_t slot = dottedSlot(key); kDotted[slot].key != 0; slot = (slot + 1) % kDottedSlots)
        if (kDotted[slot].key == key) return kDotted[slot].index;
    return kEndOfTable;
}

// A dotted operator such as .AND. at position p: its table index, and its
// length. The term scan and the evaluation loop both ask about the same ".";
// the answer for the last position is kept until the next line.
size_t dottedAt(Assembler& as, int p, int& length) {
    const LineState& line = as.line;
    QuoteCount& memo = as.expr.quotes;
    if (memo.dottedPosition == p) {
        if (memo.dottedIndex != kEndOfTable) length = memo.dottedLength;
        return memo.dottedIndex;
    }
    size_t index = kEndOfTable;
    // The six characters a dotted operator may take, read once.
    char text[6];
    for (int i = 0; i < 6; ++i) text[i] = line.at(p + i);
    // The closing "." behind two, three or four characters, the nearest first.
    int k = text[3] == '.' ? 2 : text[4] == '.' ? 3 : text[5] == '.' ? 4 : 0;
    bool inside = k != 0;
    for (int i = 1; i <= k; ++i)
        if (text[i] == '.' || text[i] == '\n') inside = false;
    if (inside) {
        for (int i = 0; i <= k + 1; ++i) text[i] = toUpperChar(text[i]);
        index = findDotted(packText(std::string_view(text, static_cast<size_t>(k + 2))));
        if (index != kEndOfTable) length = k + 2;
    }
    memo.dottedPosition = p;
    memo.dottedIndex = static_cast<uint8_t>(index);
    if (index != kEndOfTable) memo.dottedLength = static_cast<uint8_t>(length);
    return index;
}

// The first quote character, ";" or line feed at or behind `from`, else the
// line's size: the comment behind the operand needs no look.
int quoteOrFieldEnd(const LineState& line, int from) {
    int i = from;
#if defined(__SSE2__)
    const __m128i apostrophes = _mm_set1_epi8('\''), doubles = _mm_set1_epi8('"');
    const __m128i feeds = _mm_set1_epi8('\n'), semicolons = _mm_set1_epi8(';');
    for (; i >= 0 && i + 16 <= LineState::kLineSize; i += 16) {
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.lineBuffer.data() + i));
        __m128i quotes = _mm_or_si128(_mm_cmpeq_epi8(c, apostrophes), _mm_cmpeq_epi8(c, doubles));
        __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(c, feeds), _mm_cmpeq_epi8(c, semicolons));
        __m128i stops = _mm_or_si128(quotes, ends);
        if (unsigned found = static_cast<unsigned>(_mm_movemask_epi8(stops)); found != 0)
            return i + std::countr_zero(found);
    }
#endif
    for (; i < LineState::kLineSize; ++i) {
        char c = line.at(i);
        if (c == '\'' || c == '"' || c == '\n' || c == ';') return i;
    }
    return LineState::kLineSize;
}

// A single operator character is part of a constant when it stands between two
// equal quotes, or behind an odd number of quotes in the operand field. The
// count carries on from the last position asked about, so that a line costs
// one walk however many operator characters it holds.
bool insideQuotes(Assembler& as, int p) {
    const LineState& line = as.line;
    char before = line.at(p - 1), after = line.at(p + 1);
    if (before == after && (before == '\'' || before == '"')) return true;
    if (p <= line.operandStart) return false;
    QuoteCount& q = as.expr.quotes;
    if (q.from != line.operandStart) {
        q.from = q.position = line.operandStart;
        q.closed = q.run = 0;
        q.quoteFreeEnd = quoteOrFieldEnd(line, line.operandStart);
    }
    // Most operands hold no quote: the answer without a count.
    if (p <= q.quoteFreeEnd) return false;
    if (q.position > p) {
        q.position = line.operandStart;
        q.closed = q.run = 0;
    }
    int closed = q.closed, run = q.run;
    int i = q.position;
#if defined(__SSE2__)
    // Stretches without a quote character, most operands, skipped sixteen
    // characters at a time: they only end the run of quotes before them.
    const __m128i apostrophes = _mm_set1_epi8('\''), doubles = _mm_set1_epi8('"');
    while (i >= 0 && i < p && i + 16 <= LineState::kLineSize) {
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.lineBuffer.data() + i));
        unsigned quotes = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(c, apostrophes), _mm_cmpeq_epi8(c, doubles))));
        int span = std::min(p - i, 16);
        if ((quotes & ((1u << span) - 1)) != 0) break;
        if (run != 0) closed += run == 3 ? 2 : run;
        run = 0;
        i += span;
    }
#endif
    for (; i < p; ++i) {
        char c = line.at(i);
        if (c == '\'' || c == '"') {
            ++run;
        } else if (run != 0) {
            closed += run == 3 ? 2 : run; // a run of exactly three quotes counts as two
            run = 0;
        }
    }
    q.position = p;
    q.closed = closed;
    q.run = run;
    int count = closed + (run == 3 ? 2 : run);
    return count % 2 == 1;
}

// The operator character(s) at p, or the end of the table.
size_t operatorAt(Assembler& as, int p, int& length) {
    const LineState& line = as.line;
    char c = line.at(p);
    bool power = c == '*' && line.at(p + 1) == '*';
    length = power ? 2 : 1;
    size_t index = power ? kPowerIndex : kSingleOperator[static_cast<uint8_t>(c)];
    if (index == kEndOfTable) return kEndOfTable;
    QuoteCount& q = as.expr.quotes;
    if (q.operatorPosition == p && q.from == line.operandStart) return q.operatorIndex;
    if (insideQuotes(as, p)) index = kEndOfTable;
    q.operatorPosition = p;
    q.operatorIndex = static_cast<uint8_t>(index);
    return index;
}

bool endsPlainToken(Assembler& as, int p) {
    const LineState& line = as.line;
    char c = line.at(p);
    if (kEndsTerm[static_cast<uint8_t>(c)]) return true;
    int length;
    if (c == '.') return dottedAt(as, p, length) != kEndOfTable;
    return operatorAt(as, p, length) != kEndOfTable;
}

// From p on, where a plain term ends that has not ended before p. Out of line:
// the characters whose meaning depends on their neighbours are rare in terms.
[[gnu::noinline]] int plainTermEndFrom(Assembler& as, int p) {
    while (!kMayEndTerm[static_cast<uint8_t>(as.line.at(p))] || !endsPlainToken(as, p)) ++p;
    return p;
}

#if defined(__SSE2__)
// A bit for each of the sixteen characters at `text` that is not a letter, a
// digit or "_". A byte lies in a range when its distance from the range's
// start, taken unsigned, is the smaller of it and the range's width.
unsigned otherThanPlain(const char* text) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
    __m128i plain = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(25)), letter);
    plain = _mm_or_si128(plain, _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit));
    plain = _mm_or_si128(plain, _mm_cmpeq_epi8(c, _mm_set1_epi8('_')));
    return ~static_cast<unsigned>(_mm_movemask_epi8(plain)) & 0xFFFFu;
}
#endif

// Where a plain term ends whose characters before p, a position behind its
// first, are letters, digits or "_".
int plainTermEndAt(Assembler& as, int p) {
    while (!kMayEndTerm[static_cast<uint8_t>(as.line.at(p))]) ++p;
    return kEndsTerm[static_cast<uint8_t>(as.line.at(p))] ? p : plainTermEndFrom(as, p);
}

// Where the plain term that starts at `start` ends.
int plainTermEnd(Assembler& as, int start) {
    int p = start + 1;
#if defined(__SSE2__)
    // Letters, digits and "_", the bulk of every name, skipped sixteen at a time.
    const char* text = as.line.lineBuffer.data();
    while (p + 16 <= LineState::kLineSize) {
        if (unsigned other = otherThanPlain(text + p); other != 0) {
            p += std::countr_zero(other);
            break;
        }
        p += 16;
    }
#endif
    return plainTermEndAt(as, p);
}

// A plain term at the scan position: where it ends (-1 when the expression does
// not start with one), and whether it is all of the expression, the evaluation
// loop ending right behind it.
// The characters that end an expression behind a term, a blank aside.
constexpr bool endsExpression(char c) {
    return c == '\n' || c == ',' || c == '\t' || c == ';' || c == '\0' || c == ']';
}

// Whether a term that ends at `end` is all of the expression: an end above,
// or a blank that is not inside quotes.
bool endsAlone(Assembler& as, int end) {
    char c = as.line.at(end);
    return c == ' ' ? !insideQuotes(as, end) : endsExpression(c);
}

struct FirstTerm {
    int end = -1;
    bool alone = false;
};

// `plainEnd`: where the letters, digits and "_" behind the first character
// end, when aloneNameEnd found it; else -1.
FirstTerm firstTerm(Assembler& as, int plainEnd) {
    const LineState& line = as.line;
    char c = line.cur();
    // Every character the evaluation loop reads as the start of a plain term:
    // letters and digits, and also "?" of local labels, "%" and "@" of numbers.
    if (as.expr.spaces || kMayEndTerm[static_cast<uint8_t>(c)] || c == '\'' || c == '"') return {};
    int end = plainEnd >= 0 ? plainTermEndAt(as, plainEnd) : plainTermEnd(as, line.scanPtr);
    return {end, endsAlone(as, end)};
}

// Where a name alone ends, the commonest operand: a character that starts a
// plain term and no number, character constant or "*" (a letter, "_", the
// "?" of a local label), then letters, digits and "_" up to an end of the
// expression, 33 characters at most, and no last "H" that may make it a
// number. -1 for every other operand, which firstTerm and scanLineTerm then
// look at in full.
// `plainEnd` is set where the letters, digits and "_" behind the first
// character end, when they were looked at; else -1.
// The first characters of an operand that is not a name alone: one that may
// end a term, a quote, or the start of a number.
constexpr std::array<bool, 256> kNotAloneNameFirst = [] {
    std::array<bool, 256> notAlone = kMayEndTerm;
    for (char c : std::string_view("'\"$%@0123456789")) notAlone[static_cast<uint8_t>(c)] = true;
    return notAlone;
}();

// What the character behind the letters and digits of a name says: the name
// is alone, is alone unless the blank lies in quotes, or is not alone.
enum class AfterName : uint8_t { NotAlone, Ends, Blank };
constexpr std::array<AfterName, 256> kAfterName = [] {
    std::array<AfterName, 256> after{};
    for (char c : std::string_view("\n,\t;]")) after[static_cast<uint8_t>(c)] = AfterName::Ends;
    after[0] = AfterName::Ends;
    after[' '] = AfterName::Blank;
    return after;
}();

int aloneNameEnd(Assembler& as, int& plainEnd) {
    plainEnd = -1;
#if defined(__SSE2__)
    const LineState& line = as.line;
    int start = line.scanPtr;
    if (as.expr.spaces || start < 0 || start + 33 > LineState::kLineSize) return -1;
    const char* text = line.lineBuffer.data();
    char c = text[start];
    if (kNotAloneNameFirst[static_cast<uint8_t>(c)]) return -1;
    // From the second character on, as plainTermEnd looks.
    unsigned other = otherThanPlain(text + start + 1);
    if (other == 0 && (other = otherThanPlain(text + start + 17) << 16) == 0) return -1;
    int end = start + 1 + std::countr_zero(other);
    plainEnd = end;
    if (end - start > 1 && toUpperChar(text[end - 1]) == 'H') return -1;
    AfterName after = kAfterName[static_cast<uint8_t>(text[end])];
    if (after == AfterName::Ends || (after == AfterName::Blank && !insideQuotes(as, end))) return end;
    return -1;
#else
    (void)as;
    return -1;
#endif
}

// An apostrophe constant from `start` to the end of the line: the warning
// names it and closes it behind its first word (or its end).
[[gnu::noinline]] void unclosedConstant(Assembler& as, int start) {
    const LineState& line = as.line;
    const char* text = line.lineBuffer.data();
    int end = line.scanPtr;
    int word = start + 1;
    while (word < end && !isBlank(text[word])) ++word;
    if (word == start + 1) ++word; // a constant that starts with a blank keeps it
    std::string closed(text + start, static_cast<size_t>(word - start));
    closed.push_back('\'');
    reportWarning(as, Warning::UnclosedConstant, start,
                  {std::string_view(text + start, static_cast<size_t>(end - start)), closed});
}

struct OperatorPair {
    uint8_t stacked;
    uint8_t index;
};

struct Evaluation {
    Assembler& as;
    LineState& line;
    ValueStack& values;               // the run's stack: only its first `count` values are read
    std::array<OperatorPair, 39> ops; // 38 operators above the sentinel; the first opCount are read
    int opCount = 0;
    bool operandExpected = true;
    bool stringTerm = false; // the last term was a quoted string
    int terms = 0;
    Value80 lastTerm;                                  // what the last term gave, even when it failed
    std::array<char, LineState::kLineSize + 1> quoted; // the last quoted term
    int firstStart = -1, firstEnd = -1;                // the first term, already found

    explicit Evaluation(Assembler& a) : as(a), line(a.line), values(a.expr.stack) {
        values.count = 0;
        values.parenDepth = 0;
        ops[opCount++] = {kSentinel, kSentinel};
    }

    bool syntaxError() {
        reportError(as, ErrorCode::SyntaxError);
        return false;
    }

    bool pushOperator(size_t index) {
        if (opCount == static_cast<int>(ops.size())) return syntaxError();
        ops[static_cast<size_t>(opCount++)] = {kOperators[index].stacked, static_cast<uint8_t>(index)};
        return true;
    }

    bool apply(const OperatorPair& pair) {
        as.expr.result.hadOperator = true;
        return kOperators[pair.index].operation(as, values);
    }

    bool popAndApply() { return apply(ops[static_cast<size_t>(--opCount)]); }

    // The quoted string at the scan position into `quoted`, a doubled quote kept once.
    bool collectQuoted(size_t& length) {
        char quote = line.cur();
        int start = line.scanPtr;
        length = 0;
        quoted[length++] = quote;
        ++line.scanPtr;
        for (;;) {
            char c = line.cur();
            if (c == '\n' || line.scanPtr >= LineState::kLineSize) {
                if (quote != '"') {
                    // An apostrophe string may end with the line; one of more
                    // than a character most likely took a comment in.
                    if (length > 2 && warningDue(as, Warning::UnclosedConstant)) unclosedConstant(as, start);
                    return true;
                }
                // The constant itself is reported first.
                reportError(as, ErrorCode::IllegalAsciiDesignator, start);
                return syntaxError();
            }
            ++line.scanPtr;
            if (c == quote) {
                if (line.cur() == quote) {
                    quoted[length++] = quote;
                    ++line.scanPtr;
                    continue;
                }
                quoted[length++] = quote;
                return true;
            }
            quoted[length++] = c;
        }
    }

    bool term(bool location) {
        std::string_view token;
        stringTerm = false;
        char c = line.cur();
        if (location) {
            token = "*";
            ++line.scanPtr;
        } else if (c == '\'' || c == '"') {
            size_t length;
            as.expr.quoteAt = line.scanPtr;
            if (!collectQuoted(length)) return false;
            token = std::string_view(quoted.data(), length);
            stringTerm = true;
        }
        Value80 value;
        bool ok;
        if (token.empty()) {
            // A plain term is read where it stands in the line.
            int start = line.scanPtr;
            int p;
            if (start == firstStart && firstEnd >= 0) {
                p = firstEnd;
            } else if ((c == '$' || isDigit(c)) && scanLineNumber(as, start, p, value) &&
                       kMayEndTerm[static_cast<uint8_t>(line.at(p))] && endsPlainToken(as, p)) {
                // A plain number: its digits hold no character that may end
                // it, so it ends where they do when plainTermEnd would end it
                // there, with the value scanLineTerm would give.
                line.scanPtr = p;
                return pushTerm(value, true);
            } else {
                p = plainTermEnd(as, start);
            }
            line.scanPtr = p;
            ok = scanLineTerm(as, start, std::min(p, LineState::kLineSize), value);
        } else {
            ok = scanTerm(as, token, value);
        }
        return pushTerm(value, ok);
    }

    bool pushTerm(const Value80& value, bool ok) {
        lastTerm = value;
        if (!ok) return false;
        ++as.expr.termCounter;
        ++terms;
        if (!values.push(value)) return syntaxError();
        operandExpected = false;
        return true;
    }

    // Returns false on failure; sets `ended` when a ")" closes nothing.
    bool oper(size_t index, int length, bool& ended) {
        const OperatorEntry& e = kOperators[index];
        line.scanPtr += length;
        if (e.code == kCloseCode) {
            if (values.parenDepth == 0) {
                line.scanPtr -= length; // left for the caller, as in n,X)
                ended = true;
                return true;
            }
            for (;;) {
                if (opCount <= 1) return syntaxError();
                OperatorPair top = ops[static_cast<size_t>(--opCount)];
                if (kOperators[top.index].code == kOpenCode) break;
                if (!apply(top)) return false;
            }
            --values.parenDepth;
            return true;
        }
        if (e.code == kOpenCode) {
            ++values.parenDepth;
            operandExpected = true;
            return pushOperator(index);
        }
        if (operandExpected) {
            constexpr size_t kNoPrefix = kOperators.size();
            size_t prefix = kNoPrefix;
            switch (index) {
            case 1: prefix = 30; break;           // unary plus
            case 2: prefix = 31; break;           // negate
            case 16: prefix = 25; break;          // high byte
            case 18: prefix = 27; break;          // low byte
            case 11: prefix = kEndOfTable; break; // "^" fails when applied
            default:
                if (e.code == 20 || e.code == 21 || e.code == 8) prefix = index;
            }
            if (prefix == kNoPrefix) {
                as.platform.writeOut("at error 5\n");
                return syntaxError();
            }
            return pushOperator(prefix);
        }
        for (;;) {
            const OperatorPair& top = ops[static_cast<size_t>(opCount - 1)];
            if (top.index == kSentinel || e.incoming > top.stacked) break;
            if (!popAndApply()) return false;
        }
        operandExpected = true;
        return pushOperator(index);
    }

    bool run() {
        for (;;) {
            if (as.expr.spaces) skipBlanks(line);
            char c = line.cur();
            Starts starts = kStarts[static_cast<uint8_t>(c)];
            if (starts == Starts::Term) {
                if (!term(false)) return false;
                continue;
            }
            if (starts == Starts::End) break;
            int length = 1;
            if (starts == Starts::Dot) {
                size_t index = dottedAt(as, line.scanPtr, length);
                bool ended = false;
                if (index == kEndOfTable) {
                    if (!term(false)) return false;
                } else if (!oper(index, length, ended)) {
                    return false;
                }
                if (ended) break;
                continue;
            }
            size_t index = operatorAt(as, line.scanPtr, length);
            // << and >> shift, where a value stands before them.
            if ((c == '<' || c == '>') && line.at(line.scanPtr + 1) == c && !operandExpected &&
                index != kEndOfTable) {
                index = c == '<' ? kShiftLeftIndex : kShiftRightIndex;
                length = 2;
            }
            if (index != kEndOfTable) {
                if (c == '*' && (operandExpected || values.count == 0)) {
                    if (!term(true)) return false;
                    continue;
                }
                bool ended = false;
                if (!oper(index, length, ended)) return false;
                if (ended) break;
                continue;
            }
            if (c == ']' || (isBlank(c) && !insideQuotes(as, line.scanPtr))) break;
            if (!term(false)) return false;
        }
        while (ops[static_cast<size_t>(opCount - 1)].index != kSentinel)
            if (!popAndApply()) return false;
        if (values.count != 1 || values.parenDepth != 0) return syntaxError();
        return true;
    }
};

// An operand with more than one relocatable symbol, or one beside an external:
// the sections whose symbols do not cancel out decide. A value of one section
// is relocatable in it, whichever symbol came last; a difference within one
// section is a constant; anything else no record could carry.
[[gnu::noinline]] void settleSections(Assembler& as) {
    ExprState& e = as.expr;
    int odd = 0;
    int section = 0;
    for (size_t w = 0; w < e.sectionParity.size(); ++w)
        if (uint64_t bits = e.sectionParity[w]; bits != 0) {
            odd += std::popcount(bits);
            section = static_cast<int>(w * 64) + std::countr_zero(bits);
        }
    OperandToken& t = e.current();
    if (e.externalTerm && odd != 0) {
        reportError(as, ErrorCode::ExternalWithRelocatable);
    } else if (odd > 1) {
        reportError(as, ErrorCode::SectionsMixed);
    } else if (odd == 1) {
        t.sectionNumber = static_cast<uint16_t>(section);
        t.directPage = as.sections.entries[static_cast<size_t>(section)].directPage != 0;
    }
}

// The evaluation with the stacks, kept out of line so that the usual operand
// of one term does without its frame. Only here can an operand hold more than
// one symbol, so only here are their sections counted afresh and settled.
[[gnu::noinline]] bool evaluateWithStacks(Assembler& as, const FirstTerm& first) {
    ExprState& e = as.expr;
    if (e.relocatableTerms != 0 || e.externalTerm) {
        e.relocatableTerms = 0;
        e.externalTerm = false;
        e.sectionParity = {};
    }
    Evaluation ev(as);
    ev.firstStart = as.line.scanPtr;
    ev.firstEnd = first.end;
    bool ok = ev.run();
    e.result.failed = !ok;
    if (ok) {
        e.result.value = ev.values.values[0];
        e.result.negative = e.result.value.negative();
        e.plainString = ev.terms == 1 && ev.stringTerm && !e.result.hadOperator;
    } else {
        // A failed expression leaves the value of its last term, as the number
        // a term scanner had built; the operand then keeps the form pass 1 chose.
        e.result.value = ev.lastTerm;
    }
    if (e.relocatableTerms > 1 || (e.relocatableTerms != 0 && e.externalTerm)) settleSections(as);
    return ok;
}

// "-" and one plain term, the commonest operand with an operator (a negative
// offset): what the stacks make of it, the term's negation, without them.
// False, the expression left to the stacks, when the operand is another one.
bool negatedTerm(Assembler& as, bool& ok) {
    LineState& line = as.line;
    int p = line.scanPtr;
    char c = line.at(p + 1);
    if (as.expr.spaces || !(isLetter(c) || isDigit(c) || c == '_' || c == '$')) return false;
    int length;
    // The stacks' first step: the "-" must be an operator, not part of a constant.
    if (operatorAt(as, p, length) != kMinusIndex) return false;
    int end = plainTermEnd(as, p + 1);
    if (!endsExpression(line.at(end))) return false;
    ExprResult& r = as.expr.result;
    line.scanPtr = end;
    Value80 value;
    ok = scanLineTerm(as, p + 1, std::min(end, LineState::kLineSize), value);
    r.failed = !ok;
    if (!ok) {
        r.value = value; // as the stacks leave a failed term's value
        return true;
    }
    ++as.expr.termCounter;
    r.hadOperator = true;
    r.value = Value80::fromWide(~value.bits + 1);
    r.negative = r.value.negative();
    return true;
}

} // namespace

size_t operatorLength(std::string_view text) {
    auto at = [&](size_t i) { return i < text.size() ? text[i] : '\n'; };
    if (at(0) == '.') {
        for (size_t k = 2; k <= 4; ++k) {
            if (at(k + 1) != '.') continue;
            char word[6];
            for (size_t i = 0; i <= k + 1; ++i) {
                if (i >= 1 && i <= k && (at(i) == '.' || at(i) == '\n')) return 0;
                word[i] = toUpperChar(at(i));
            }
            return findDotted(packText(std::string_view(word, k + 2))) == kEndOfTable ? 0 : k + 2;
        }
        return 0;
    }
    if (at(0) == '*' && at(1) == '*') return 2;
    return !text.empty() && kSingleOperator[static_cast<uint8_t>(text[0])] != kEndOfTable ? 1 : 0;
}

namespace {

// Every operand the two shortcuts below leave.
// `plainEnd`: as firstTerm takes it.
[[gnu::noinline]] bool evaluateTerms(Assembler& as, int plainEnd = -1) {
    ExprState& e = as.expr;
    FirstTerm first = firstTerm(as, plainEnd);
    if (!first.alone) {
        bool ok;
        if (first.end < 0 && as.line.cur() == '-' && negatedTerm(as, ok)) return ok;
        return evaluateWithStacks(as, first);
    }
    // Most operands are one symbol or number: the evaluation the stacks would
    // make, without them.
    LineState& line = as.line;
    int start = line.scanPtr;
    line.scanPtr = first.end;
    bool ok = scanLineTerm(as, start, std::min(first.end, LineState::kLineSize), e.result.value);
    e.result.failed = !ok;
    if (ok) {
        ++e.termCounter;
        e.result.negative = e.result.value.negative();
    }
    return ok;
}

// A number with a radix prefix "%" or suffix "H" at `start`, as scanTerm reads
// it when the term is alone: "%" and up to 64 binary digits, or a digit and
// up to 15 more hexadecimal digits and "H" while no RADIX is set and neither
// the first character nor the "H" is the local-label character. Sets `end`
// behind it and the value; false (nothing set) for every other term.
bool radixNumberAt(const Assembler& as, int start, int& end, Value80& value) {
    if (start < 0 || start >= LineState::kLineSize) return false;
    const char* text = as.line.lineBuffer.data();
    bool binary = text[start] == '%';
    unsigned radix = binary ? 2 : 16;
    int first = binary ? start + 1 : start;
    uint64_t v;
    int i = lineDigitsEnd(text, first, radix, v);
    if (i == first || i - first > (binary ? 64 : 16)) return false;
    if (!binary) {
        char mark = as.localLabels.localLabelChar;
        if (i >= LineState::kLineSize || toUpperChar(text[i]) != 'H' || as.expr.defaultRadix != 0 ||
            mark == text[start] || mark == text[i])
            return false;
        ++i;
    }
    if (i >= LineState::kLineSize) return false;
    end = i;
    value = Value80::fromWide(v);
    return true;
}

// A plain number alone, as common as a name: firstTerm and scanLineTerm
// would find the same term and value. So also for a number with a radix
// prefix or suffix, which the general rules read slowly.
[[gnu::noinline]] bool evaluateNumber(Assembler& as) {
    ExprState& e = as.expr;
    int start = as.line.scanPtr;
    int end;
    Value80 number;
    if ((scanLineNumber(as, start, end, number) && endsAlone(as, end)) ||
        (radixNumberAt(as, start, end, number) && endsAlone(as, end))) {
        as.line.scanPtr = end;
        e.result.value = number;
        e.result.negative = number.negative();
        ++e.termCounter;
        return true;
    }
    return evaluateTerms(as);
}

// A name alone, read in one step.
[[gnu::noinline]] bool evaluateName(Assembler& as) {
    int plainEnd;
    int end = aloneNameEnd(as, plainEnd);
    if (end < 0) return evaluateTerms(as, plainEnd);
    ExprState& e = as.expr;
    LineState& line = as.line;
    int start = line.scanPtr;
    line.scanPtr = end;
    bool ok = scanLineName(as, start, end, e.result.value);
    e.result.failed = !ok;
    if (ok) {
        ++e.termCounter;
        e.result.negative = e.result.value.negative();
    }
    return ok;
}

} // namespace

// The shortcuts for the commonest operands each in a function of their own,
// so that none pays for the registers of the others.
bool evaluate(Assembler& as) {
    ExprState& e = as.expr;
    e.touched = true;
    e.result = ExprResult{};
    e.termCounter = 1;
    e.firstSegmentMark = 1;
    e.plainString = false;
    e.twoCharAt = -1;
    char c = as.line.cur();
    if (!e.spaces && (c == '$' || c == '%' || isDigit(c))) return evaluateNumber(as);
    return evaluateName(as);
}

} // namespace v6809
