#include "assembler/LineLoop.h"

#include "core/Assembler.h"
#include "core/ConsoleReply.h"
#include "core/Diagnostics.h"
#include "cpu6809/Cpu.h"
#include "directives/DirectiveTable.h"
#include "expr/Expr.h"
#include "source/CharClass.h"
#include "source/LineRead.h"
#include "symbols/SymbolLookup.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace v6809 {

namespace {

enum class Next { Operation, EndCheck, Listing };

// The states the label and operation fields change, reset after a line that
// reached them (or after the start of a pass, which sets the mark): nothing of
// that line may leak into the next. The object's queues were emptied when the
// line was accounted for.
void resetFieldStates(Assembler& as) {
    as.line.fieldsUsed = false;
    as.expr.resetLine();
    as.symbols.resetLine();
    as.macros.resetLine();
    as.cpu.resetLine();
}

// A line's code count added to an 80-bit counter: as addToValue, but the
// count is never negative, so the addition needs no sign extension.
// Done on the two 64-bit halves, which GCC otherwise moves through the stack.
void addCount(Value80& value, int count) {
    static_assert(Value80::kMask == (static_cast<Value80::Wide>(1) << 80) - 1);
    uint64_t low = static_cast<uint64_t>(value.bits);
    uint64_t sum = low + static_cast<uint32_t>(count);
    // Without a carry out of the low half, the high half stays as it is.
    if (sum >= low) [[likely]] {
        value.bits = (value.bits >> 64) << 64 | sum;
        return;
    }
    uint64_t high = (static_cast<uint64_t>(value.bits >> 64) + 1) & 0xFFFF; // bits 64 to 79
    value.bits = static_cast<Value80::Wide>(high) << 64 | sum;
}

void accountPreviousLine(Assembler& as) {
    LineState& line = as.line;
    // Code marks its section used in both passes: a later ORG then moves the
    // location and leaves the section's origin alone in pass 2 as well.
    if (as.run.passNumber == 2) {
        writeLineRecords(as); // which also empties the object's queues
        if (line.codeCount != 0) line.sectionUsed = true;
        return;
    }
    as.object.resetLine();
    if (line.codeCount != 0) {
        line.sectionUsed = true;
        addCount(line.sectionByteCount, line.codeCount);
    }
}

bool stopsWord(char c) { return c == '\t' || c == '\n' || c == ';' || c == ' '; }

// What ends a word of the label or operation field, as a table per character.
enum : uint8_t {
    kEndsWord = 1,     // tab, line feed, ";", blank: the operation word, and the skip after 33 characters
    kEndsIndented = 2, // ":", line feed, ";", "*", blank, tab: an indented word that may be a label
    kEndsLabel = 4,    // blank, tab, line feed, ":": a label in the first column
};
constexpr std::array<uint8_t, 256> kFieldClass = [] {
    std::array<uint8_t, 256> cls{};
    for (char c : {'\t', '\n', ';', ' '}) cls[static_cast<uint8_t>(c)] |= kEndsWord;
    for (char c : {':', '\n', ';', '*', ' ', '\t'}) cls[static_cast<uint8_t>(c)] |= kEndsIndented;
    for (char c : {' ', '\t', '\n', ':'}) cls[static_cast<uint8_t>(c)] |= kEndsLabel;
    return cls;
}();

// The position of the first character from `start` of class `ends`, but no
// further than a name's length. Inline: each caller asks for one class.
[[gnu::always_inline]] inline int wordEnd(const LineState& line, int start, uint8_t ends) {
    int p = start;
#if defined(__SSE2__)
    // Sixteen characters at a time: the ones that end this kind of word are
    // compared for at once. Words are short, so one step mostly finds the end.
    if (start >= 0 && start + 32 <= LineState::kLineSize) {
        auto any = [](__m128i c, std::initializer_list<char> set) {
            __m128i hit = _mm_setzero_si128();
            for (char e : set) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(c, _mm_set1_epi8(e)));
            return static_cast<unsigned>(_mm_movemask_epi8(hit));
        };
        for (int step = 0; step < 2; ++step, p += 16) {
            __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.lineBuffer.data() + p));
            unsigned hit = ends == kEndsWord       ? any(c, {'\t', '\n', ';', ' '})
                           : ends == kEndsIndented ? any(c, {':', '\n', ';', '*', ' ', '\t'})
                                                   : any(c, {' ', '\t', '\n', ':'});
            if (hit != 0) return p + std::countr_zero(hit);
        }
        // 32 characters and no end: the loop below looks at the 33rd.
    }
#endif
    while (p - start < LineState::kNameLimit && (kFieldClass[static_cast<uint8_t>(line.at(p))] & ends) == 0)
        ++p;
    return p;
}

// The name work area all NUL, in stores the compiler can lay out inline.
void clearWork(LineState& line) {
    static_assert(LineState::kSymbolWork > 64);
    std::memset(line.symbolWork.data(), 0, 64);
    std::memset(line.symbolWork.data() + 64, 0, LineState::kSymbolWork - 64);
}

#if defined(__SSE2__)
// Sixteen bytes from `at` of a mask whose first k bytes (k from 0 to 32) are
// all ones and the rest zero: read 32 - k bytes into 32 ones and 32 zeros.
__m128i leadMask(int k, int at = 0) {
    static constexpr auto kLead = [] {
        std::array<uint8_t, 64> ones{};
        for (size_t i = 0; i < 32; ++i) ones[i] = 0xFF;
        return ones;
    }();
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLead.data() + 32 - k + at));
}
#endif

#if defined(__SSE2__)
// A word of k characters (0 to 32) held in two sixteen-byte pieces, stored in
// the name work area with the bytes past it masked off and the rest NUL.
void storePieces(LineState& line, __m128i lo, __m128i hi, int k) {
    static_assert(LineState::kSymbolWork >= 48 + 16);
    char* work = line.symbolWork.data();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(work), _mm_and_si128(lo, leadMask(k)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(work + 16), _mm_and_si128(hi, leadMask(k, 16)));
    std::memset(work + 32, 0, LineState::kSymbolWork - 32);
}
#endif

// The first characters of the word at `from` go to the name work area, as many
// as a label or operation word keeps; the rest of the area is NUL.
void storeWord(LineState& line, int from, int length) {
    char* work = line.symbolWork.data();
#if defined(__SSE2__)
    // A word of up to 32 characters (labels are mostly longer than 16) as two
    // sixteen-byte pieces. Such a word that lies in the line is stored whole.
    if (static_cast<unsigned>(length) <= 32 && static_cast<unsigned>(from) <= LineState::kLineSize - 32) {
        const char* text = line.lineBuffer.data() + from;
        storePieces(line, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16)), length);
        return;
    }
#endif
    size_t n = static_cast<size_t>(
        std::clamp(std::min(length, LineState::kLineSize - from), 0, LineState::kNameLimit));
    if constexpr (std::endian::native == std::endian::little) {
        // A word of up to sixteen characters as two eight-byte pieces, the bytes
        // past it masked off.
        if (n <= 16 && from >= 0 && from + 16 <= LineState::kLineSize) {
            auto keep = [](uint64_t w, size_t bytes) {
                return bytes >= 8 ? w : bytes == 0 ? 0 : w & (~uint64_t{0} >> (64 - 8 * bytes));
            };
            uint64_t w[2];
            std::memcpy(w, line.lineBuffer.data() + from, sizeof w);
            w[0] = keep(w[0], n);
            w[1] = keep(w[1], n > 8 ? n - 8 : 0);
            std::memcpy(work, w, sizeof w);
            std::memset(work + 16, 0, LineState::kSymbolWork - 16);
            return;
        }
    }
    clearWork(line);
    if (n != 0) std::memcpy(work, line.lineBuffer.data() + from, n);
}

// The operation word at `from`: into the operation text as written, and into
// the name work area with its first `length` characters upper-cased, up to a NUL
// the word may hold; the rest of both is NUL. A word of up to sixteen
// characters is loaded, masked and upper-cased sixteen bytes at a time where
// SSE2 is there.
void storeOperationWord(LineState& line, int from, int length) {
    char* work = line.symbolWork.data();
#if defined(__SSE2__)
    // A word of up to sixteen characters that lies in the line is stored whole.
    if (static_cast<unsigned>(length) <= 16 && static_cast<unsigned>(from) <= LineState::kLineSize - 16) {
        int n = length;
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.lineBuffer.data() + from));
        c = _mm_and_si128(c, leadMask(n));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line.operationText.data()), c);
        std::memset(line.operationText.data() + 16, 0, line.operationText.size() - 16);
        // The bytes past the word are NULs, so the first NUL is also where the word ends.
        unsigned nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_setzero_si128())));
        __m128i within = leadMask(std::countr_zero(nul | 0x10000u));
        __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('a' - 1)),
                                      _mm_cmplt_epi8(c, _mm_set1_epi8('z' + 1)));
        __m128i minus = _mm_and_si128(_mm_and_si128(lower, within), _mm_set1_epi8(0x20));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(work), _mm_sub_epi8(c, minus));
        std::memset(work + 16, 0, LineState::kSymbolWork - 16);
        return;
    }
#endif
    storeWord(line, from, length);
    std::copy_n(line.symbolWork.begin(), line.operationText.size(), line.operationText.begin());
    for (int i = 0; i < length && work[i] != '\0'; ++i) work[i] = toUpperChar(work[i]);
}

// The indentation of a line and the end of the word after it, as
// blanksEnd and wordEnd(kEndsIndented) find them. Mostly both lie in the
// first sixteen characters, which one load then classifies for both.
void indentedWord(const LineState& line, int& start, int& end) {
#if defined(__SSE2__)
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.lineBuffer.data()));
    auto is = [&c](char e) { return _mm_cmpeq_epi8(c, _mm_set1_epi8(e)); };
    __m128i blank = _mm_or_si128(is(' '), is('\t'));
    unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(blank));
    if (blanks != 0xFFFF) {
        start = std::countr_one(blanks);
        // With bit 0 set, ":" and ";" are both ";"; with bit 5 set, the line
        // feed and "*" are both "*", and no other byte is either.
        auto either = [&c](char bit, char e) {
            return _mm_cmpeq_epi8(_mm_or_si128(c, _mm_set1_epi8(bit)), _mm_set1_epi8(e));
        };
        __m128i other = _mm_or_si128(either(0x01, ';'), either(0x20, '*'));
        unsigned ends = (blanks | static_cast<unsigned>(_mm_movemask_epi8(other))) >> start;
        end = ends != 0 ? start + std::countr_zero(ends) : wordEnd(line, start, kEndsIndented);
        return;
    }
#endif
    start = blanksEnd(line, 0);
    end = wordEnd(line, start, kEndsIndented);
}

// The label field; returns where the line goes on. The line feed that ends
// every line stops each scan here and in the operation field, so they read
// the line buffer without bounds checks.
Next labelField(Assembler& as) {
    LineState& line = as.line;
    const char* text = line.lineBuffer.data();
    char c = text[0];
    if (isBlank(c)) {
        int start, p;
        indentedWord(line, start, p);
        line.scanPtr = start;
        if (p - start < LineState::kNameLimit) {
            if (text[p] == ':') {
                storeWord(line, start, p - start);
                line.scanPtr = p + 1;
                line.fieldsUsed = true;
                defineLabel(as);
                return Next::Operation;
            }
            // An indented word is a label only with a colon. It is the
            // operation word when a character that ends one stopped the scan.
            // The operation field stores a word that is not empty, and the
            // name work area is read only behind such a store.
            if (p != start && (kFieldClass[static_cast<uint8_t>(text[p])] & kEndsWord))
                line.flags.operationEnd = p;
            line.scanPtr = start; // where the operation field's skip of blanks would stop
            return Next::Operation;
        }
        while (!stopsWord(text[p])) ++p;
        if (text[p - 1] == ':') {
            storeWord(line, start, LineState::kNameLimit);
            line.scanPtr = p;
            line.fieldsUsed = true;
            defineLabel(as);
        } else {
            line.scanPtr = line.lineStart;
        }
        return Next::Operation;
    }
    switch (c) {
    case '.': return Next::Operation;
    case '\n':
        // Nothing follows the line start: no operand to check.
        line.flags.listNoAddress = true;
        return Next::Listing;
    case '*':
    case ';':
        line.flags.listNoAddress = true;
        line.scanPtr = line.lineStart;
        return Next::Listing;
    default: break;
    }
    // A label in the first column.
#if defined(__SSE2__)
    {
        // Mostly shorter than 32 characters: the two pieces that find its end
        // are also the ones stored.
        __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16));
        // Per piece: the label's ends, the blanks, and the ends of an operation word.
        struct Marks {
            unsigned label, blank, word;
        };
        auto marks = [](__m128i c) {
            auto is = [&c](char e) { return _mm_cmpeq_epi8(c, _mm_set1_epi8(e)); };
            __m128i blank = _mm_or_si128(is(' '), is('\t')), feed = is('\n');
            __m128i blankOrFeed = _mm_or_si128(blank, feed);
            auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
            return Marks{mask(_mm_or_si128(blankOrFeed, is(':'))), mask(blank),
                         mask(_mm_or_si128(blankOrFeed, is(';')))};
        };
        Marks a = marks(lo), b = marks(hi);
        if (unsigned found = a.label | b.label << 16; found != 0) {
            int length = std::countr_zero(found);
            storePieces(line, lo, hi, length);
            int after = text[length] == ':' ? length + 1 : length;
            line.scanPtr = after;
            // The operation word mostly lies in the same 32 characters: found
            // here as operationField's skip of blanks and scan would find it.
            // Where it does not, or a comment or the line's end comes first,
            // the operation field scans as it does after any other label.
            if (after < 32) {
                unsigned others = ~(a.blank | b.blank << 16) >> after;
                if (others != 0) {
                    int start = after + std::countr_zero(others);
                    char c = text[start];
                    unsigned wordEnds = (a.word | b.word << 16) >> start;
                    if (c != '\n' && c != '*' && c != ';' && wordEnds != 0) {
                        line.scanPtr = start;
                        line.flags.operationEnd = start + std::countr_zero(wordEnds);
                    }
                }
            }
            line.fieldsUsed = true;
            defineLabel(as);
            return Next::Operation;
        }
    }
#endif
    int p = wordEnd(line, 0, kEndsLabel);
    int length = p;
    if (length == LineState::kNameLimit) {
        while (text[p] != ':' && !stopsWord(text[p])) ++p;
        if (text[p] == ':') ++p;
    } else if (text[p] == ':') {
        ++p;
    }
    storeWord(line, 0, length);
    line.scanPtr = p;
    line.fieldsUsed = true;
    defineLabel(as);
    return Next::Operation;
}

// "ILLEGAL MNEMONIC", naming the operation word as written.
[[gnu::cold, gnu::noinline]] void illegalMnemonic(Assembler& as) {
    const LineState& line = as.line;
    int start = line.operationStart;
    if (ErrorDetail* d = reportError(as, ErrorCode::IllegalMnemonic, start)) {
        int end = start;
        while (!stopsWord(line.at(end)) && end < LineState::kLineSize) ++end;
        d->subject.assign(line.lineBuffer.data() + start, static_cast<size_t>(end - start));
    }
}

bool dispatch(Assembler& as) {
    if (as.cond.skipping()) return lookupDirective(as);
    if (as.macros.macrosFirst) return tryMacroCall(as) || lookupMnemonic(as) || lookupDirective(as);
    return lookupMnemonic(as) || tryMacroCall(as) || lookupDirective(as);
}

// The operation field and its dispatch; returns where the line goes on.
Next operationField(Assembler& as) {
    LineState& line = as.line;
    const char* text = line.lineBuffer.data();
    int start = line.scanPtr;
    // The label field may have found the operation word already: it stands at
    // the scan position, is not empty and starts no comment.
    int p = line.flags.operationEnd;
    if (p == 0) {
        while (isBlank(text[start])) ++start;
        line.scanPtr = start;
        char c = text[start];
        if (c == '\n') return Next::Listing;
        if (c == '*' || c == ';') {
            line.flags.listNoAddress = true;
            return Next::Listing;
        }
        p = wordEnd(line, start, kEndsWord);
    }
    line.fieldsUsed = true;
    int length = p - start;
    if (length == LineState::kNameLimit) {
        while (!stopsWord(text[p])) ++p;
    } else if (text[p] != '\n') {
        ++p; // the blank or ";" after the word
    }
    storeOperationWord(line, start, length);
    while (isBlank(text[p])) ++p;
    line.scanPtr = line.operandStart = p;
    line.operationStart = start;

    if (dispatch(as)) {
        if (line.flags.codeOverflow) reportError(as, ErrorCode::LineCodeOverflow);
        return Next::EndCheck;
    }
    if (as.cond.skipping()) {
        line.flags.listNoAddress = true;
        line.flags.relaxedEndCheck = true;
    } else if (!switchToNamedSection(as)) {
        illegalMnemonic(as);
    }
    return Next::EndCheck;
}

// Whether `word` names a register an indexed operand may end with: X, Y, U,
// S, PC, PCR, and the accumulators, with auto-increment or -decrement.
bool looksLikeRegister(std::string_view word) {
    while (!word.empty() && word.front() == '-') word.remove_prefix(1);
    while (!word.empty() && word.back() == '+') word.remove_suffix(1);
    std::string upper(word);
    toUpperLine(upper);
    for (std::string_view r : {"X", "Y", "U", "S", "PC", "PCR", "A", "B", "D"})
        if (upper == r) return true;
    return false;
}

// Where the operand-looking word at p ends (at a blank, tab, ";", comma or
// the line end): a number, a character constant, "*", or a name that is a
// symbol; -1 for anything else, which commentary may well begin with.
int operandWordEnd(Assembler& as, int p) {
    const LineState& line = as.line;
    auto end = [&line](int q) {
        while (q < LineState::kLineSize && !isOperandEnd(line.at(q)) && line.at(q) != ',') ++q;
        return q;
    };
    char c = line.at(p);
    if (isDigit(c) || c == '$' || c == '%' || c == '@' || c == '\'' || c == '"' || c == '*') return end(p);
    if (!isLetter(c) && c != '_' && c != '?') return -1;
    int q = p;
    while (isLetter(line.at(q)) || isDigit(line.at(q)) || line.at(q) == '_' || line.at(q) == '?' ||
           line.at(q) == '$' || line.at(q) == '.')
        ++q;
    std::string_view name(line.lineBuffer.data() + p, static_cast<size_t>(q - p));
    return peekSymbol(as, name) != nullptr ? end(p) : -1;
}

// The characters that may go on from an operand: the comma and the first
// characters of the operators that stand between two values. Commentary
// mostly begins with none of them, and is passed over at one look.
constexpr std::array<bool, 256> kContinuesOperand = [] {
    std::array<bool, 256> goesOn{};
    for (char c : std::string_view(",+-*/&^=<>.")) goesOn[static_cast<uint8_t>(c)] = true;
    return goesOn;
}();

// An operand that stopped at a blank while what follows it, from p, reads as
// more of the operand: an operator and a term, or a comma and a register or
// term (without SPACES a blank ends the operand, and the rest is commentary).
// Out of line: only text that may go on from an operand comes here.
[[gnu::noinline]] void blankEndsOperand(Assembler& as, int p) {
    LineState& line = as.line;
    const char* text = line.lineBuffer.data();
    if (as.expr.spaces || as.cond.skipping() || line.scanPtr <= line.operandStart) return;
    char c = text[p];
    int end = -1;
    if (c == ',') {
        int q = blanksEnd(line, p + 1);
        int w = q;
        while (w < LineState::kLineSize && !isOperandEnd(line.at(w)) && line.at(w) != ',') ++w;
        end = looksLikeRegister(std::string_view(text + q, static_cast<size_t>(w - q)))
                  ? w
                  : operandWordEnd(as, q);
    } else {
        // An operator that can stand between two values: the prefix-only
        // ones (NOT) do not go on from an operand.
        std::string_view rest(text + p, static_cast<size_t>(LineState::kLineSize - p));
        size_t n = operatorLength(rest);
        bool notOperator = n == 5 && toUpperChar(rest[1]) == 'N'; // .NOT.
        if (n != 0 && !notOperator) end = operandWordEnd(as, blanksEnd(line, p + static_cast<int>(n)));
    }
    if (end < 0) return;
    std::string following(text + p, static_cast<size_t>(end - p));
    std::string joined(text + line.operandStart, static_cast<size_t>(line.scanPtr - line.operandStart));
    for (char k : following)
        if (!isBlank(k)) joined.push_back(k);
    reportWarning(as, Warning::BlankEndsOperand, p, {following, joined});
}

// The end check comes once a line, so no report of this warning on the line
// came before it: the pass and the settings alone decide.
constexpr uint32_t kBlankWarning = warningBit(Warning::BlankEndsOperand);

// The scan stands on a blank behind the operand. Most lines go on with
// commentary, which one look at its first character passes over.
inline void checkBlankEndsOperand(Assembler& as) {
    const char* text = as.line.lineBuffer.data();
    int p = as.line.scanPtr + 1;
    while (p < LineState::kLineSize && isBlank(text[p])) ++p;
    if (p < LineState::kLineSize && kContinuesOperand[static_cast<uint8_t>(text[p])]) blankEndsOperand(as, p);
}

// The characters left behind an operand, as the error names them: up to the
// next blank, tab, ";" or line end.
[[gnu::cold, gnu::noinline]] void extraCharacters(Assembler& as) {
    LineState& line = as.line;
    if (ErrorDetail* d = reportError(as, ErrorCode::ExtraCharacters, line.scanPtr)) {
        int end = line.scanPtr;
        while (end < LineState::kLineSize && !isOperandEnd(line.at(end))) ++end;
        d->subject.assign(line.lineBuffer.data() + line.scanPtr, static_cast<size_t>(end - line.scanPtr));
    }
}

// What ends an operand: a line feed or ";", or a blank or tab, behind which
// the warning about blanks looks; every other character is left over.
enum : uint8_t { kNoEnd, kEnds, kBlankEnds };
constexpr std::array<uint8_t, 256> kOperandEnd = [] {
    std::array<uint8_t, 256> end{};
    end['\n'] = end[';'] = kEnds;
    end[' '] = end['\t'] = kBlankEnds;
    return end;
}();
static_assert(
    [] {
        for (int c = 0; c < 256; ++c)
            if ((kOperandEnd[static_cast<size_t>(c)] != kNoEnd) != isOperandEnd(static_cast<char>(c))) return false;
        return true;
    }(),
    "the ends of an operand are isOperandEnd's");

void endOfOperandCheck(Assembler& as) {
    LineState& line = as.line;
    uint8_t end = kOperandEnd[static_cast<uint8_t>(line.cur())];
    if (end != kNoEnd) { // the usual case
        if (end == kBlankEnds && (as.diag.dueWarnings & kBlankWarning)) checkBlankEndsOperand(as);
        return;
    }
    if (line.flags.relaxedEndCheck && line.scanPtr > 0) {
        --line.scanPtr;
        end = kOperandEnd[static_cast<uint8_t>(line.cur())];
        if (end == kNoEnd) {
            extraCharacters(as);
        } else {
            if (end == kBlankEnds && (as.diag.dueWarnings & kBlankWarning)) checkBlankEndsOperand(as);
            return;
        }
    }
    if (!isOperandEnd(line.cur())) extraCharacters(as);
}

bool lineIsListed(const Assembler& as) {
    const LineState::Flags& f = as.line.flags;
    // Quiet mode leaves pass-1 errors to pass 2, unless this line ends the run.
    if (f.errorFlag && as.run.passNumber == 1 && (!as.settings.quietMode || as.run.fatalFlag)) return true;
    if (f.errorFlag && as.run.passNumber == 2) return true;
    // Without a listing only a forced line is listed: that test first.
    return (f.forceLineListing || as.settings.listingDestinations != 0) && !f.suppressLineListing &&
           (!as.cond.skipping() || as.listing.listSkippedLines);
}

void appendErrorLine(std::string& out, ErrorCode code) {
    out += "        ***** ";
    out += errorMessage(code);
    out += " *****\n";
}

// Out of line: a run without a listing lists hardly a line.
[[gnu::noinline]] void listLine(Assembler& as) {
    LineState& line = as.line;
    ListingWriter& w = as.listing;
    line.flags.moreCodeBytes = false;
    formatLineHead(as); // built only for a line that is listed
    const char* text = line.lineBuffer.data() + line.lineStart;
    const size_t room = static_cast<size_t>(LineState::kLineSize - line.lineStart);
    // The text with its line feed; memchr finds the feed a word at a time.
    if (const void* feed = std::memchr(text, '\n', room)) {
        w.listingLine.append(text, static_cast<const char*>(feed) + 1);
    } else {
        w.listingLine.append(text, room);
        w.listingLine += '\n';
    }
    if (line.flags.errorFlag) {
        appendErrorLine(w.listingLine, line.flags.error);
        ++as.run.errorCount;
        if (as.settings.diagnostics && as.run.passNumber == 2) writeErrorDiagnostic(as);
    }
    emitListingLine(as, w.listingLine);
}

// After a pass-2 error line the operator acknowledges it at the console,
// unless the listing goes to paper anyway. Only a person at a terminal who has
// not asked for quiet is waited for: under make or with a pipe the run goes on
// with the destinations it had.
void pauseAfterError(Assembler& as) {
    Settings& s = as.settings;
    if (as.run.passNumber != 2 || !as.line.flags.errorFlag) return;
    if (s.listingDestinations & dest::PrinterOrDisk) return;
    if (s.listingMode != ListingMode::None && s.listingMode != ListingMode::Full) return;
    if (s.quietMode || !as.platform.personAtTerminal()) return;
    std::string ignored;
    readConsoleLine(as, ignored); // the end of input just lets the assembly go on
    s.listingDestinations = dest::Terminal;
}

// Returns false when the pass must end.
bool assembleOneLine(Assembler& as) {
    LineState& line = as.line;
    // A line that did not reach its fields (blank or comment only) has no
    // code, queued no records and moved no location: there is nothing to
    // account for, and the location symbol is still up to date.
    bool previousUsedFields = line.fieldsUsed;
    if (previousUsedFields) {
        accountPreviousLine(as);
        if (as.run.fatalFlag) return false;
        resetFieldStates(as);
    }
    line.resetLine();

    // Reading a line never ends the run; the loop looks at the fatal flag after every line.
    bool fromExpansion = as.macros.macroExpanding && nextExpansionLine(as);
    if (!fromExpansion) {
        if (!readSourceLine(as)) return false;
    }
    line.scanPtr = 0; // lineStart, which no line moves
    ++as.run.lineCount;
    if (as.settings.diagnostics && as.run.passNumber == 2) noteLineRead(as);
    // Only reading sets the mark, and it is cleared once reported: no store
    // for every line.
    if (as.source.lineCut) {
        as.source.lineCut = false;
        reportError(as, ErrorCode::LineTooLong, LineState::kLineSize - 1); // where the cut is
    }

    // Most lines neither look at the keyboard nor start a page; only the
    // keyboard can stop the run.
    if (as.console.pollDue(as.run.lineCount) ||
        (as.settings.listingDestinations != 0 && as.listing.pageFull())) {
        pageStep(as);
        if (as.console.stopped()) return false;
    }

    Next next = Next::Operation;
    if (as.macros.macroDefining) {
        line.fieldsUsed = true;
        recordBodyLine(as);
        next = Next::EndCheck;
    } else {
        if (previousUsedFields) updateLocationSymbol(as);
        if (line.inCommentBlock) {
            // The line with the delimiter is the block's last.
            const char* text = line.lineBuffer.data();
            const char* end = std::find(text, text + LineState::kLineSize, '\n');
            if (std::find(text, end, line.commentDelimiter) != end) line.inCommentBlock = false;
            line.flags.listNoAddress = true;
            line.scanPtr = line.lineStart;
            next = Next::Listing;
        } else {
            next = labelField(as);
            if (next == Next::Operation) next = operationField(as);
        }
    }
    if (next == Next::EndCheck) endOfOperandCheck(as);

    if (!lineIsListed(as)) {
        if (line.codeCount != 0) addCount(line.locationCounter, line.codeCount);
        return true;
    }
    listLine(as);
    pauseAfterError(as);
    if (line.flags.moreCodeBytes) {
        if (line.flags.lineIsData && !as.listing.listAllDataBytes) {
            addToValue(line.locationCounter, line.flags.bytesNotShown);
        } else {
            listContinuationLines(as);
            if (as.console.stopped()) return false;
        }
    }
    return true;
}

void endOfPassError(Assembler& as, ErrorCode code) {
    if (as.run.passNumber == 1 && as.settings.quietMode) return;
    std::string text;
    appendErrorLine(text, code);
    as.line.flags.errorFlag = true; // shown on the terminal whatever the destinations
    emitListingLine(as, text);
    as.line.flags.errorFlag = false;
    ++as.run.errorCount;
    if (as.settings.diagnostics && as.run.passNumber == 2) writeEndOfPassDiagnostic(as, code);
}

} // namespace

void assembleLines(Assembler& as) {
    as.line.fieldsUsed = true; // the pass's start may have queued records or defined names
    while (assembleOneLine(as) && !as.run.fatalFlag) {
    }
    if (as.console.stopped()) return;
    if (as.cond.condDepth != 0)
        endOfPassError(as, ErrorCode::ConditionalUnbalance);
    else if (as.macros.macroDefining || as.macros.macroExpanding)
        endOfPassError(as, ErrorCode::MissingEndm);
}

} // namespace v6809
