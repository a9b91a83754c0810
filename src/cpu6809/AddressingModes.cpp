#include "core/Assembler.h"
#include "core/Diagnostics.h"
#include "cpu6809/Cpu.h"
#include "expr/Expr.h"
#include "expr/Terms.h"
#include "object/Relocation.h"
#include "source/CharClass.h"

#include <algorithm>
#include <array>
#include <bit>
#include <initializer_list>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace v6809 {

namespace {

enum class OffsetSize { Five, Eight, Sixteen };

bool isIndexRegister(uint8_t code) {
    return code == reg::X || code == reg::Y || code == reg::U || code == reg::S;
}

bool endsOperand(char c) { return c == ';' || c == ' ' || c == '\t' || c == '\n'; }

OperandToken& item(Assembler& as) { return as.expr.slot(1); }
Value80& operandValue(Assembler& as) { return as.expr.result.value; }

bool nameCharacter(char c) {
    return isLetter(c) || isDigit(c) || c == '_' || c == '?' || c == '$' || c == '.';
}

// Whether the expression in [from, to) names the location ("*" or "$" where a
// value stands) or a relocatable symbol that is not external.
bool restsOnAddresses(Assembler& as, int from, int to) {
    const LineState& line = as.line;
    bool valueExpected = true;
    for (int p = from; p < to;) {
        char c = line.at(p);
        if (c == '\'' || c == '"') {
            for (++p; p < to && line.at(p) != c; ++p) {
            }
            ++p;
            valueExpected = false;
        } else if (c == '.' && operatorLength(std::string_view(line.lineBuffer.data() + p,
                                                               static_cast<size_t>(to - p))) != 0) {
            p += static_cast<int>(
                operatorLength(std::string_view(line.lineBuffer.data() + p, static_cast<size_t>(to - p))));
            valueExpected = true;
        } else if (isLetter(c) || c == '_' || c == '?') {
            int q = p;
            while (q < to && nameCharacter(line.at(q))) ++q;
            const SymbolRecord* r =
                peekSymbol(as, std::string_view(line.lineBuffer.data() + p, static_cast<size_t>(q - p)));
            if (r != nullptr && r->has(symflag::Relocatable) && !r->has(symflag::External)) return true;
            p = q;
            valueExpected = false;
        } else if ((c == '*' || c == '$') && valueExpected && !nameCharacter(line.at(p + 1))) {
            return true; // the location
        } else if (isDigit(c) || c == '$' || c == '%' || c == '@') {
            for (++p; p < to && nameCharacter(line.at(p)); ++p) {
            }
            valueExpected = false;
        } else {
            p += c == '*' && line.at(p + 1) == '*' ? 2 : 1;
            valueExpected = c != ')';
        }
    }
    return false;
}

// An accumulator offset A,R, B,R or D,R, its register word at [start, end),
// where a label of that name exists: the label is not what the offset uses.
[[gnu::noinline]] void accumulatorOffset(Assembler& as, int start, int end) {
    const LineState& line = as.line;
    const char* text = line.lineBuffer.data();
    std::string_view word(text + start, static_cast<size_t>(end - start));
    if (peekSymbol(as, word) == nullptr) return;
    int operandEnd = end;
    while (operandEnd < LineState::kLineSize && !isOperandEnd(text[operandEnd])) ++operandEnd;
    int from = std::min(line.operandStart, start);
    std::string written(text + from, static_cast<size_t>(start - from));
    written.append("(").append(word).append(")").append(text + end, static_cast<size_t>(operandEnd - end));
    reportWarning(as, Warning::RegisterName, start, {word, written});
}

} // namespace

void absoluteDisplacement(Assembler& as, int from) {
    const LineState& line = as.line;
    if (line.flags.errorFlag || from >= line.scanPtr || restsOnAddresses(as, from, line.scanPtr)) return;
    std::string_view written(line.lineBuffer.data() + from, static_cast<size_t>(line.scanPtr - from));
    reportWarning(as, Warning::BranchDisplacement, from, {written});
}

namespace {

// An index register X, Y, U or S at the scan position; false (and reported)
// when there is none.
bool indexRegister(Assembler& as) {
    if (!lookupRegister(as) || !isIndexRegister(as.cpu.registerCode)) {
        reportError(as, ErrorCode::IllegalRegister);
        return false;
    }
    return true;
}

// A comma with blanks allowed around it.
bool comma(Assembler& as) {
    skipBlanks(as.line);
    if (as.line.cur() != ',') {
        reportError(as, ErrorCode::SyntaxError);
        return false;
    }
    ++as.line.scanPtr;
    skipBlanks(as.line);
    return true;
}

bool closingBracket(Assembler& as) {
    if (as.line.cur() != ']') {
        reportError(as, ErrorCode::SyntaxError);
        return false;
    }
    ++as.line.scanPtr;
    return true;
}

bool fitsSigned(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

// Every size decision rests on what pass 1 already knows, so that both passes agree.
OffsetSize offsetSize(Assembler& as, bool indirect, bool pc) {
    const OperandToken& t = item(as);
    const Value80& v = operandValue(as);
    if (as.cpu.forcedOffsetBits != 0)
        return as.cpu.forcedOffsetBits == 8 ? OffsetSize::Eight : OffsetSize::Sixteen;
    if (t.forward) return OffsetSize::Sixteen;
    if (!indirect && !pc && !t.relocatable) {
        int16_t low = static_cast<int16_t>(v.low16());
        if (fitsSigned(low, -16, 15)) return OffsetSize::Five;
    }
    // An absolute target under --absolute-targets in a section that the linker
    // places moves with it: its 8-bit form could fit here and nowhere else.
    if (pc && as.cpu.absoluteTarget && as.sections.current(as).origin.isZero()) return OffsetSize::Sixteen;
    bool byValue = false;
    if (pc && t.sectionNumber != as.line.currentSection) {
        if (t.relocatable || t.external) return OffsetSize::Sixteen;
        byValue = true;
    }
    if (!byValue) {
        if (t.directPage && t.external && pc) return OffsetSize::Sixteen;
        // A direct-page symbol is a short offset from R; PC-relative, it is a
        // distance like any other, and a constant is taken by its value.
        if (t.directPage && !pc && (t.relocatable || t.external)) return OffsetSize::Eight;
        if (t.external) return OffsetSize::Sixteen;
        if (t.relocatable && !pc) return OffsetSize::Sixteen;
    }
    int32_t low32 = static_cast<int32_t>(v.low32());
    int32_t high = pc && as.cpu.pcDisplacement ? 126 : 127;
    return fitsSigned(low32, -128, high) ? OffsetSize::Eight : OffsetSize::Sixteen;
}

// A forced 8-bit offset that its value does not fit is reported; its size stays.
// An 8-bit PC-relative offset has no fix-up record, so it cannot reach an
// external or another section.
void checkForcedEight(Assembler& as, bool pc) {
    const OperandToken& t = item(as);
    if (as.cpu.forcedOffsetBits != 8) return;
    if (pc && t.external) {
        reportError(as, ErrorCode::IllegalExternalReference);
        return;
    }
    if (pc && t.relocatable && t.sectionNumber != as.line.currentSection) {
        reportError(as, ErrorCode::OffsetOutsideSection);
        return;
    }
    // The linker checks what a relocatable offset from X, Y, U or S becomes.
    if (t.external || (t.relocatable && !pc)) return;
    int32_t low32 = static_cast<int32_t>(operandValue(as).low32());
    if (!fitsSigned(low32, -128, 127)) reportError(as, ErrorCode::NumberTooLarge);
}

// The postbyte of n,R or [n,R] once the offset is evaluated.
void offsetPostbyte(Assembler& as, uint8_t registerCode, bool indirect) {
    bool pc = registerCode == reg::PC;
    OffsetSize size = offsetSize(as, indirect, pc);
    const OperandToken& t = item(as);
    Value80& v = operandValue(as);
    uint8_t& post = as.cpu.postbyte;
    uint8_t indirectBit = indirect ? 0x10 : 0x00;
    if (size == OffsetSize::Five) {
        post = static_cast<uint8_t>((v.byte(0) & 0x1F) | registerCode);
        return;
    }
    if (size == OffsetSize::Eight) {
        if (pc) {
            post = static_cast<uint8_t>(0x8C | indirectBit);
            // The offset was computed for the 16-bit form, one byte longer.
            if (as.cpu.pcDisplacement) addToValue(v, 1, 10);
            checkForcedEight(as, true);
            return;
        }
        checkForcedEight(as, false);
        bool forced = as.cpu.forcedOffsetBits == 8;
        if (indirect && !forced && !t.external && !t.relocatable && v.byte(0) == 0) {
            post = static_cast<uint8_t>(0x94 | registerCode);
            return;
        }
        post = static_cast<uint8_t>(0x88 | indirectBit | registerCode);
        return;
    }
    post = static_cast<uint8_t>((pc ? 0x8D : 0x89 | registerCode) | indirectBit);
}

// The position of the first character at or after the scan position that is
// one of `stops`, or a NUL when `nul` is set; sixteen characters at a time
// where SSE2 is there. Every line ends in a line feed, and the scan stops at
// the buffer's end anyway.
[[gnu::always_inline]] inline int stopAt(const LineState& line, std::initializer_list<char> stops, bool nul) {
    int p = line.scanPtr;
#if defined(__SSE2__)
    if (p >= 0) {
        for (; p + 16 <= LineState::kLineSize; p += 16) {
            __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.lineBuffer.data() + p));
            __m128i hit = nul ? _mm_cmpeq_epi8(c, _mm_setzero_si128()) : _mm_setzero_si128();
            for (char s : stops) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(c, _mm_set1_epi8(s)));
            if (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask != 0)
                return p + std::countr_zero(mask);
        }
    }
#endif
    for (;; ++p) {
        char c = line.at(p);
        if (c == '\0' && (nul || p < 0 || p >= LineState::kLineSize)) return p;
        for (char s : stops)
            if (c == s) return p;
    }
}

constexpr std::initializer_list<char> kEndsIndirectOffset = {']', ',', ' ', '\n'};
constexpr std::initializer_list<char> kEndsOperandWord = {',', ';', ' ', '\t', '\n'};
constexpr std::initializer_list<char> kEndsForcedOffset = {',', ']', ';', ' ', '\t', '\n'};

// An offset n,R that is a number or "-" and a decimal number, ending at the
// comma: read here, leaving what evalWord leaves for it (the result, the
// counters, the either-sign mark, a range report), without the evaluator. The
// evaluator reports nothing else for these forms, so both passes use it.
// False, nothing changed, for any other offset.
bool numberOffset(Assembler& as, int start, int commaAt) {
    ExprState& e = as.expr;
    const LineState& line = as.line;
    if (e.spaces || start < 0 || start >= commaAt || line.at(commaAt) != ',') return false;
    bool negated = line.at(start) == '-';
    if (negated) {
        if (!isDigit(line.at(start + 1))) return false;
        // The "-" is an operator, not quoted: only "<", ">" or "[" stand before it.
        for (int p = line.operandStart; p < start; ++p)
            if (char c = line.at(p); c != '<' && c != '>' && c != '[') return false;
    }
    int end;
    Value80 number;
    if (!scanLineNumber(as, negated ? start + 1 : start, end, number) || end != commaAt) return false;
    e.touched = true;
    e.result = ExprResult{};
    e.termCounter = 2;
    e.firstSegmentMark = 1;
    e.plainString = false;
    ExprResult& r = e.result;
    r.value = negated ? Value80::fromWide(~number.bits + 1) : number;
    r.hadOperator = negated;
    r.negative = r.value.negative();
    as.line.scanPtr = end;
    // evalWord's check of a signed or unsigned 16-bit value.
    e.eitherSign = true;
    Value80& v = r.value;
    bool signBit = (v.byte(1) & 0x80) != 0;
    if (e.current().external) {
        for (int i = 2; i < 10; ++i) v.setByte(i, signBit ? 0xFF : 0x00);
    } else if (r.negative) {
        if ((v.bits >> 16) != (Value80::kMask >> 16) || !signBit) reportError(as, ErrorCode::NumberTooLarge);
    } else if ((v.bits >> 16) != 0) {
        reportError(as, ErrorCode::NumberTooLarge);
    } else {
        e.eitherSign = false;
    }
    return true;
}

// The offset of n,R or [n,R] from `start`, then the comma and the register
// again; false when the operand stops short (and is reported). The register
// was found before right behind the first comma, `commaAt`, ending at
// `registerEnd` (so no blank follows that comma): when the offset ends at that
// comma, the register read again is that one.
bool offsetAndRegister(Assembler& as, int start, uint8_t registerCode, bool indirect, int commaAt,
                       int registerEnd) {
    LineState& line = as.line;
    line.scanPtr = start;
    if (registerCode == reg::PC) {
        evaluatePcrOffset(as);
        // n,PC is an offset as written; n,PCR promises an address.
        const OperandToken& t = item(as);
        bool pcr = registerEnd - commaAt - 1 == 3;
        if (pcr && !t.external && !t.relocatable && !as.cpu.absoluteTarget &&
            warningDue(as, Warning::BranchDisplacement))
            absoluteDisplacement(as, start);
    } else if (!numberOffset(as, start, commaAt))
        evalWord(as);
    offsetPostbyte(as, registerCode, indirect);
    if (line.scanPtr == commaAt) {
        line.scanPtr = registerEnd;
        return true;
    }
    if (!comma(as)) return false;
    if (!lookupRegister(as)) {
        reportError(as, ErrorCode::SyntaxError);
        return false;
    }
    return true;
}

// <n,R and >n,R, plain or inside brackets: the offset has the size asked for.
// `<` or `>` at the scan position; true when a comma follows in the operand,
// `commaAt` then its position.
bool forcedOffset(Assembler& as, int& commaAt) {
    LineState& line = as.line;
    char c = line.cur();
    if (c != '<' && c != '>') return false;
    ++line.scanPtr;
    int stop = stopAt(line, kEndsForcedOffset, true);
    if (line.at(stop) != ',') {
        --line.scanPtr;
        return false;
    }
    as.cpu.forcedOffsetBits = c == '<' ? 8 : 16;
    commaAt = stop;
    return true;
}

// n,R and n,PCR; the scan is on the expression, the first comma ahead at `commaAt`.
AddressingMode expressionIndexed(Assembler& as, int commaAt) {
    LineState& line = as.line;
    int start = line.scanPtr;
    line.scanPtr = commaAt + 1;
    if (line.cur() == '-') {
        // An offset with auto-decrement is no 6809 form; it keeps the size of ,-R.
        reportError(as, ErrorCode::IllegalAddressingMode);
        bool twice = line.at(line.scanPtr + 1) == '-';
        line.scanPtr += twice ? 2 : 1;
        as.cpu.postbyte = twice ? 0x83 : 0x82;
        if (lookupRegister(as) && isIndexRegister(as.cpu.registerCode))
            as.cpu.postbyte |= as.cpu.registerCode;
        operandValue(as) = Value80();
        return AddressingMode::Indexed;
    }
    if (!lookupRegister(as)) {
        reportError(as, ErrorCode::SyntaxError);
        return AddressingMode::Indexed;
    }
    uint8_t r = as.cpu.registerCode;
    if (!isIndexRegister(r) && r != reg::PC) {
        reportError(as, ErrorCode::IllegalRegister);
        return AddressingMode::Indexed;
    }
    if (line.cur() == '+') {
        bool twice = line.at(line.scanPtr + 1) == '+';
        line.scanPtr += twice ? 2 : 1;
        as.cpu.postbyte = static_cast<uint8_t>((twice ? 0x81 : 0x80) | r);
        operandValue(as) = Value80();
        return AddressingMode::Indexed;
    }
    if (offsetAndRegister(as, start, r, false, commaAt, line.scanPtr) && !endsOperand(line.cur()))
        reportError(as, ErrorCode::IllegalAddressingMode);
    return AddressingMode::Indexed;
}

AddressingMode indirect(Assembler& as) {
    LineState& line = as.line;
    uint8_t& post = as.cpu.postbyte;
    operandValue(as) = Value80();
    if (line.cur() == ',') {
        ++line.scanPtr;
        bool decrement = line.cur() == '-' && line.at(line.scanPtr + 1) == '-';
        if (decrement) {
            line.scanPtr += 2;
            post = 0x93;
        } else if (line.cur() == '-') {
            reportError(as, ErrorCode::IllegalAddressingMode);
            post = 0x93;
            return AddressingMode::Indexed;
        }
        if (!lookupRegister(as)) {
            reportError(as, ErrorCode::IllegalAddressingMode);
            if (!decrement) post = 0x94;
            return AddressingMode::Indexed;
        }
        uint8_t r = as.cpu.registerCode;
        if (!isIndexRegister(r)) {
            reportError(as, ErrorCode::IllegalRegister);
            r = 0;
        }
        if (!decrement) {
            post = 0x94;
            if (line.cur() == '+') {
                if (line.at(line.scanPtr + 1) == '+') {
                    line.scanPtr += 2;
                    post = 0x91;
                } else {
                    reportError(as, ErrorCode::IllegalAddressingMode);
                }
            }
        }
        post |= r;
        closingBracket(as);
        return AddressingMode::Indexed;
    }
    int commaAt = -1;
    bool forced = forcedOffset(as, commaAt);
    int registerStart = line.scanPtr;
    if (!forced && lookupRegister(as)) {
        uint8_t acc = as.cpu.registerCode;
        post = acc == reg::A ? 0x96 : acc == reg::B ? 0x95 : 0x9B;
        if (warningDue(as, Warning::RegisterName)) accumulatorOffset(as, registerStart, line.scanPtr);
        if (acc != reg::A && acc != reg::B && acc != reg::D) reportError(as, ErrorCode::IllegalRegister);
        if (!comma(as)) return AddressingMode::Indexed;
        if (indexRegister(as)) post |= as.cpu.registerCode;
        closingBracket(as);
        return AddressingMode::Indexed;
    }
    int start = line.scanPtr;
    if (!forced) {
        commaAt = stopAt(line, kEndsIndirectOffset, true);
        if (line.at(commaAt) != ',') {
            evalUnsigned16(as);
            post = 0x9F;
            closingBracket(as);
            return AddressingMode::Indexed;
        }
    }
    line.scanPtr = commaAt + 1;
    if (!lookupRegister(as) || (!isIndexRegister(as.cpu.registerCode) && as.cpu.registerCode != reg::PC)) {
        reportError(as, ErrorCode::IllegalRegister);
        post = 0x99;
        return AddressingMode::Indexed;
    }
    if (!offsetAndRegister(as, start, as.cpu.registerCode, true, commaAt, line.scanPtr) ||
        !closingBracket(as))
        return AddressingMode::Indexed;
    if (!endsOperand(line.cur())) reportError(as, ErrorCode::IllegalAddressingMode);
    return AddressingMode::Indexed;
}

// A memory operand that is a section's name alone, which a variable of that
// name (which no label can be) was most likely meant to be.
[[gnu::noinline]] void sectionOperand(Assembler& as, int start) {
    const SymbolRecord* r = as.symbols.foundRecord;
    // One symbol was found in the operand: the one the record names.
    if (as.expr.firstSegmentMark != 2 || r == nullptr || !r->has(symflag::SectionName) ||
        as.line.flags.errorFlag)
        return;
    reportWarning(as, Warning::SectionName, start, {std::string_view(r->name.data(), nameLength(r->name))});
}

AddressingMode directOrExtended(Assembler& as) {
    int start = as.line.scanPtr;
    evalUnsigned16(as);
    if (warningDue(as, Warning::SectionName)) sectionOperand(as, start);
    const OperandToken& t = item(as);
    const Value80& v = operandValue(as);
    uint8_t page = as.cpu.currentDirectPage;
    if (t.forward) return AddressingMode::Extended;
    if (t.directPage)
        return !t.external && v.byte(1) != page ? AddressingMode::Extended : AddressingMode::Direct;
    // A relocatable value lands wherever the linker puts its section: whatever
    // its value here, it is no direct-page address.
    if (t.relocatable || t.external) return AddressingMode::Extended;
    if (v.byte(1) == page) return AddressingMode::Direct;
    if (v.low32() & 0x80000000u)
        return (v.low32() >> 8) == 0xFFFFFFu ? AddressingMode::Direct : AddressingMode::Extended;
    return AddressingMode::Extended;
}

} // namespace

AddressingMode parseOperand(Assembler& as, int immediateWidth) {
    LineState& line = as.line;
    CpuState& cpu = as.cpu;
    // <n,R and >n,R ask for an offset size; <n and >n force direct and extended.
    char first = line.cur();
    int commaAt;
    if ((first == '<' || first == '>') && forcedOffset(as, commaAt)) return expressionIndexed(as, commaAt);
    switch (first) {
    case '#':
        ++line.scanPtr;
        if (immediateWidth == 8)
            evalByte(as);
        else
            evalWord(as);
        return AddressingMode::Immediate;
    case '<':
        ++line.scanPtr;
        evalUnsigned16(as);
        if (!item(as).external && operandValue(as).byte(1) != cpu.currentDirectPage)
            reportError(as, ErrorCode::NotInDirectPage);
        return AddressingMode::Direct;
    case '>':
        ++line.scanPtr;
        if (immediateWidth == 8)
            evalWord(as);
        else
            evalUnsigned16(as);
        return AddressingMode::Extended;
    case ',': {
        ++line.scanPtr;
        uint8_t base = 0x84;
        if (line.cur() == '-') {
            bool twice = line.at(line.scanPtr + 1) == '-';
            line.scanPtr += twice ? 2 : 1;
            base = twice ? 0x83 : 0x82;
        }
        cpu.postbyte = base;
        operandValue(as) = Value80();
        if (!indexRegister(as)) return AddressingMode::Indexed;
        char after = line.cur();
        if (after != '+' && !endsOperand(after)) reportError(as, ErrorCode::IllegalAddressingMode);
        if (base == 0x84 && after == '+') {
            bool twice = line.at(line.scanPtr + 1) == '+';
            line.scanPtr += twice ? 2 : 1;
            cpu.postbyte = twice ? 0x81 : 0x80;
        }
        cpu.postbyte |= cpu.registerCode;
        return AddressingMode::Indexed;
    }
    case '[': ++line.scanPtr; return indirect(as);
    default: break;
    }
    int registerStart = line.scanPtr;
    if (lookupRegister(as)) {
        uint8_t acc = cpu.registerCode;
        operandValue(as) = Value80();
        if (acc != reg::A && acc != reg::B && acc != reg::D) {
            reportError(as, ErrorCode::IllegalRegister);
            return AddressingMode::Indexed;
        }
        if (warningDue(as, Warning::RegisterName)) accumulatorOffset(as, registerStart, line.scanPtr);
        cpu.postbyte = acc == reg::A ? 0x86 : acc == reg::B ? 0x85 : 0x8B;
        if (comma(as) && indexRegister(as)) cpu.postbyte |= cpu.registerCode;
        return AddressingMode::Indexed;
    }
    commaAt = stopAt(line, kEndsOperandWord, true);
    if (line.at(commaAt) == ',') return expressionIndexed(as, commaAt);
    return directOrExtended(as);
}

void passOverOperand(LineState& line) { line.scanPtr = stopAt(line, {'\t', '\n', ';', ' '}, false); }

namespace {

// What a character is to a number: letters, digits, "_", "$", "?", "@" and
// "%", none of them an operator, may belong to one; a blank, tab, ";" or line
// feed ends it, and so may a comma.
enum : uint8_t { kOther, kPlain, kEnds, kComma };
constexpr std::array<uint8_t, 256> kNumberClass = [] {
    std::array<uint8_t, 256> cls{};
    for (int c = 0; c < 256; ++c) {
        char ch = static_cast<char>(c);
        bool plain = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                     ch == '_' || ch == '$' || ch == '?' || ch == '@' || ch == '%';
        cls[static_cast<size_t>(c)] = plain ? kPlain : isOperandEnd(ch) ? kEnds : ch == ',' ? kComma : kOther;
    }
    return cls;
}();

} // namespace

bool passOverNumber(Assembler& as, bool commaEnds, bool names) {
    LineState& line = as.line;
    int start = line.scanPtr;
    if (as.expr.spaces || start < 0 || start >= LineState::kLineSize - 1) return false;
    // A term that starts with a digit and is no local label, or with "$", "%"
    // or "@" and goes on, is read as a number and looks up no symbol.
    const char* text = line.lineBuffer.data();
    char first = text[start], mark = as.localLabels.localLabelChar;
    // A name starts with a letter, "_" or "?" (local labels such as ?1).
    bool digit = isDigit(first), name = names && (isLetter(first) || first == '_' || first == '?');
    if (!digit && !name && first != '$' && first != '%' && first != '@') return false;
    int p = start + 1;
#if defined(__SSE2__)
    // Letters, digits and "_", the bulk of every name, skipped sixteen at a
    // time; the loop below reads on from the first other character.
    while (p + 16 < LineState::kLineSize) { // p stays within the line
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
        __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));
        __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)),
                                      _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), c));
        __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                       _mm_cmpgt_epi8(_mm_set1_epi8('z' + 1), lower));
        __m128i plain = _mm_or_si128(_mm_or_si128(digit, letter), _mm_cmpeq_epi8(c, _mm_set1_epi8('_')));
        unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(plain)) & 0xFFFFu;
        if (other != 0) {
            p += std::countr_zero(other);
            break;
        }
        p += 16;
    }
#endif
    uint8_t cls;
    while ((cls = kNumberClass[static_cast<uint8_t>(text[p])]) == kPlain && p < LineState::kLineSize - 1) ++p;
    if (cls != kEnds && !(commaEnds && cls == kComma)) return false;
    int length = p - start;
    if (name) {
        // A name that may be a hexadecimal number (FFH) is tried as one first.
        if (length > 1 && toUpperChar(text[p - 1]) == 'H') return false;
        // The name alone is looked up as its evaluation looks it up, which
        // marks the operand slot.
        SymbolName symbol = plainName(text + start, static_cast<size_t>(length));
        lookupSymbol(as, symbol, as.expr.operandIndex);
    } else if (digit ? first == mark || text[p - 1] == mark : length < 2) {
        return false;
    }
    line.scanPtr = p;
    return true;
}

void evaluatePcrOffset(Assembler& as) {
    evaluate(as);
    const OperandToken& t = item(as);
    Value80& v = operandValue(as);
    if (t.external) {
        v = Value80(); // the linker supplies the offset
        return;
    }
    as.cpu.absoluteTarget = !t.relocatable && as.settings.absoluteTargets;
    if (t.relocatable || as.cpu.absoluteTarget) {
        // Relative to the end of the instruction in its 16-bit form.
        as.cpu.pcDisplacement = true;
        Value80 end = as.line.locationCounter;
        addToValue(end, as.cpu.prefixedOpcode ? 5 : 4);
        if (as.cpu.absoluteTarget) // addresses wrap at 64K
            v = Value80::fromSigned(static_cast<int16_t>(static_cast<uint16_t>(v.low16() - end.low16())));
        else
            v = Value80::fromWide(v.bits - end.bits);
    }
}

void emitIndexedTail(Assembler& as) {
    LineState& line = as.line;
    uint8_t post = as.cpu.postbyte;
    const Value80& v = operandValue(as);
    auto word = [&] {
        line.appendCode(v.byte(1));
        line.appendCode(v.byte(0));
    };
    if (post == 0x9F) {
        declareField(as, FieldKind::AddressField);
        word();
        return;
    }
    if ((post & 0x80) == 0) return;
    uint8_t form = post & 0x9F; // without the register bits
    if (post == 0x8D || post == 0x9D) {
        const OperandToken& t = item(as);
        if (as.cpu.absoluteTarget)
            declareAbsoluteTarget(as, 2);
        else if (t.external || t.sectionNumber != line.currentSection)
            declareField(as, FieldKind::RelativeWordField);
        word();
    } else if (form == 0x89 || form == 0x99) {
        declareField(as, FieldKind::OffsetWordField);
        word();
    } else if (form == 0x88 || form == 0x98) {
        declareField(as, FieldKind::OffsetByteField);
        line.appendCode(v.byte(0));
    } else if (post == 0x8C || post == 0x9C) {
        // An 8-bit PC-relative offset reaches only its own section, where it
        // needs no fix-up: a target elsewhere takes the 16-bit form.
        if (as.cpu.absoluteTarget) declareAbsoluteTarget(as, 1);
        line.appendCode(v.byte(0));
    }
}

void handleSetdp(Assembler& as) {
    evalUnsigned16(as);
    rejectExternal(as);
    const Value80& v = operandValue(as);
    as.cpu.currentDirectPage = v.byte(1) == 0 ? v.byte(0) : v.byte(1);
    as.cpu.directPageChanged = true;
}

} // namespace v6809
