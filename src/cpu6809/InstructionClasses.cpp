#include "core/Assembler.h"
#include "core/Diagnostics.h"
#include "cpu6809/Cpu.h"
#include "cpu6809/SizeOnly.h"
#include "expr/Expr.h"
#include "object/Relocation.h"
#include "source/CharClass.h"

#include <array>

namespace v6809 {

namespace {

void emit(Assembler& as, uint8_t b) { as.line.appendCode(b); }

const Value80& value(Assembler& as) { return as.expr.result.value; }

void emitWord(Assembler& as) {
    emit(as, value(as).byte(1));
    emit(as, value(as).byte(0));
}

void illegalMode(Assembler& as) { reportError(as, ErrorCode::IllegalAddressingMode); }

// In pass 1 of a quiet run an operand that decides no size (a register list
// or pair, an immediate value, a branch target, which decides it only by
// being external) has no effect but errors and what a lookup of its symbol
// leaves: the scan passes over it.
bool skipRegisters(Assembler& as) {
    if (!onlySizeCounts(as)) return false;
    passOverOperand(as.line);
    return true;
}

// A value that decides no size but by being external, from `from`: true when
// it is passed over (a name only looked up), its value left as 0.
bool skipValue(Assembler& as, int from) {
    if (!onlySizeCounts(as)) return false;
    int at = as.line.scanPtr;
    as.line.scanPtr = from;
    if (passOverNumber(as, false, true)) {
        as.expr.result.value = Value80();
        return true;
    }
    as.line.scanPtr = at;
    return false;
}

// The opcode bytes of one addressing mode: the prefix when there is one, then
// the opcode of the mode.
struct Opcode {
    bool prefixed;
    uint8_t prefix;
    uint8_t code;
};

void emitOpcode(Assembler& as, const Opcode& op) {
    if (op.prefixed) emit(as, op.prefix);
    emit(as, op.code);
}

// The operand bytes of a memory instruction in the mode parsed.
void emitOperand(Assembler& as, AddressingMode mode, bool wordImmediate) {
    switch (mode) {
    case AddressingMode::Immediate:
        if (wordImmediate) {
            declareField(as, FieldKind::AddressField);
            emitWord(as);
        } else {
            declareField(as, FieldKind::ImmediateByteField);
            emit(as, value(as).byte(0));
        }
        break;
    case AddressingMode::Direct:
        declareField(as, FieldKind::DirectByteField);
        emit(as, value(as).byte(0));
        break;
    case AddressingMode::Indexed:
        emit(as, as.cpu.postbyte);
        emitIndexedTail(as);
        break;
    case AddressingMode::Extended:
        declareField(as, FieldKind::AddressField);
        emitWord(as);
        break;
    }
}

// An immediate operand where only the size counts: it has the size of the
// register, whatever its value. An immediate store produces no bytes.
bool immediateSizeOnly(Assembler& as, int width, bool prefixed, bool immediateAllowed) {
    CpuState& cpu = as.cpu;
    if (!skipValue(as, as.line.scanPtr + 1)) return false;
    if (!immediateAllowed) return true;
    if (prefixed) emit(as, cpu.opcodeByte1);
    emit(as, prefixed ? cpu.opcodeByte2 : cpu.opcodeByte1);
    emit(as, 0);
    if (width == 16) emit(as, 0);
    return true;
}

// The byte, word and store classes: opcode by mode from the 6809 opcode map.
// Inline in each class, where the arguments are constants.
[[gnu::always_inline]] inline void memoryClass(Assembler& as, int width, bool prefixed, bool immediateAllowed,
                                               uint8_t (*opcodeFor)(uint8_t, AddressingMode)) {
    CpuState& cpu = as.cpu;
    cpu.prefixedOpcode = prefixed;
    if (as.line.cur() == '#' && immediateSizeOnly(as, width, prefixed, immediateAllowed)) return;
    AddressingMode mode = parseOperand(as, width);
    if (mode == AddressingMode::Immediate && !immediateAllowed) {
        illegalMode(as);
        return; // a store to an immediate produces no bytes at all
    }
    uint8_t base = prefixed ? cpu.opcodeByte2 : cpu.opcodeByte1;
    emitOpcode(as, {prefixed, cpu.opcodeByte1, opcodeFor(base, mode)});
    emitOperand(as, mode, width == 16);
}

uint8_t orByMode(uint8_t base, AddressingMode mode) {
    switch (mode) {
    case AddressingMode::Immediate: return base;
    case AddressingMode::Direct: return base | 0x10;
    case AddressingMode::Indexed: return base | 0x20;
    case AddressingMode::Extended: return base | 0x30;
    }
    return base;
}

// STS and STY: their stored opcode is the direct one.
uint8_t storePrefixedByMode(uint8_t base, AddressingMode mode) {
    switch (mode) {
    case AddressingMode::Direct: return base | 0x10;
    case AddressingMode::Indexed: return base ^ 0x30;
    case AddressingMode::Extended: return base | 0x20;
    default: return base;
    }
}

// NEG, COM, JMP and the others: direct 0x, indexed 6x, extended 7x.
uint8_t memoryModifyByMode(uint8_t base, AddressingMode mode) {
    switch (mode) {
    case AddressingMode::Indexed: return base | 0x60;
    case AddressingMode::Extended: return base | 0x70;
    default: return base;
    }
}

bool fitsBits(const Value80& v, int bits) {
    // Bits from `bits - 1` to 79 all equal: the value fits as a signed field.
    Value80::Wide top = v.bits >> (bits - 1);
    Value80::Wide ones = Value80::kMask >> (bits - 1);
    return top == 0 || top == ones;
}

// "RELATIVE JUMP TOO LARGE", with how far the target is (or, for an
// absolute operand that is the displacement itself, how large it is).
[[gnu::cold, gnu::noinline]] void jumpTooLarge(Assembler& as, const Value80& displacement, bool toAddress) {
    ErrorDetail* d = reportError(as, ErrorCode::RelativeJumpTooLarge);
    if (d == nullptr) return;
    int64_t n = static_cast<int32_t>(displacement.low32());
    if (!toAddress)
        d->note = "the displacement " + std::to_string(n) + " does not fit";
    else
        d->note = "target is " + std::to_string(n < 0 ? -n : n) + (n < 0 ? " bytes back" : " bytes away");
}

// The displacement of a branch; the linker supplies it for an external target.
void evaluateBranchTarget(Assembler& as) {
    LineState& line = as.line;
    if (line.cur() == '<') {
        reportError(as, ErrorCode::SyntaxError);
        ++line.scanPtr;
    }
    int from = line.scanPtr;
    evaluate(as);
    const OperandToken& t = as.expr.slot(1);
    Value80& v = as.expr.result.value;
    if (t.external) {
        v = Value80();
        return;
    }
    // An absolute target is the displacement itself, unless it is an address.
    as.cpu.absoluteTarget = !t.relocatable && as.settings.absoluteTargets;
    if (!t.relocatable && !as.cpu.absoluteTarget) {
        if (warningDue(as, Warning::BranchDisplacement)) absoluteDisplacement(as, from);
        return;
    }
    bool isLong = as.cpu.longBranchShort || as.cpu.longBranchPrefixed;
    // A long branch to another section is the linker's to finish and check,
    // as n,PCR is; a short one would have nothing to check it.
    bool elsewhere = t.relocatable && t.sectionNumber != line.currentSection;
    if (elsewhere && !isLong)
        if (ErrorDetail* d = reportError(as, ErrorCode::BranchOutsideSection))
            d->note = "8 bits to another section cannot be checked until the link: write LBRA or LBcc";
    int length = as.cpu.longBranchShort ? 3 : as.cpu.longBranchPrefixed ? 4 : 2;
    Value80 end = line.locationCounter;
    addToValue(end, length);
    if (as.cpu.absoluteTarget) {
        // Addresses wrap at 64K, so a long branch reaches every one of them.
        v = Value80::fromSigned(static_cast<int16_t>(static_cast<uint16_t>(v.low16() - end.low16())));
        if (!isLong && !fitsBits(v, 8)) jumpTooLarge(as, v, true);
        return;
    }
    v = Value80::fromWide(v.bits - end.bits);
    if (!elsewhere && !fitsBits(v, isLong ? 16 : 8)) jumpTooLarge(as, v, true);
}

void longDisplacement(Assembler& as) {
    const OperandToken& t = as.expr.slot(1);
    if (as.cpu.absoluteTarget)
        declareAbsoluteTarget(as, 2);
    else if (t.external || t.sectionNumber != as.line.currentSection) // within its section: no record
        declareField(as, FieldKind::RelativeWordField);
    emitWord(as);
}

enum class Width { Byte, Word, None };

struct PairRegister {
    uint8_t nibble;
    Width width;
};

char upperAt(const LineState& line, int offset) {
    return static_cast<char>(line.at(line.scanPtr + offset) & ~0x20);
}

// A register of TFR or EXG, read letter by letter; a trailing R of CCR and
// PCR is taken too.
PairRegister pairRegister(LineState& line) {
    char c = upperAt(line, 0);
    auto take = [&](int n, uint8_t nibble, Width w) {
        line.scanPtr += n;
        return PairRegister{nibble, w};
    };
    switch (c) {
    case 'A': return take(1, 0x8, Width::Byte);
    case 'B': return take(1, 0x9, Width::Byte);
    case 'D': return upperAt(line, 1) == 'P' ? take(2, 0xB, Width::Byte) : take(1, 0x0, Width::Word);
    case 'X': return take(1, 0x1, Width::Word);
    case 'Y': return take(1, 0x2, Width::Word);
    case 'U': return take(1, 0x3, Width::Word);
    case 'S': return take(1, 0x4, Width::Word);
    case 'P':
        if (upperAt(line, 1) != 'C') break;
        return take(upperAt(line, 2) == 'R' ? 3 : 2, 0x5, Width::Word);
    case 'C':
        if (upperAt(line, 1) != 'C') break;
        return take(upperAt(line, 2) == 'R' ? 3 : 2, 0xA, Width::Byte);
    default: break;
    }
    return {0xB, Width::None}; // a letter that names nothing reads as DP
}

} // namespace

namespace cls {

void registerPair(Assembler& as) {
    LineState& line = as.line;
    if (skipRegisters(as)) {
        emit(as, as.cpu.opcodeByte1);
        emit(as, 0);
        return;
    }
    PairRegister first = pairRegister(line);
    if (first.width == Width::None) {
        reportError(as, ErrorCode::IllegalRegister);
        ++line.scanPtr;
        first.width = Width::Byte;
    }
    uint8_t second = 0;
    skipBlanks(line);
    if (line.cur() != ',') {
        reportError(as, ErrorCode::SyntaxError);
    } else {
        ++line.scanPtr;
        skipBlanks(line);
        PairRegister r = pairRegister(line);
        // Registers of different sizes cannot be paired.
        if (r.width != first.width) reportError(as, ErrorCode::IllegalRegister);
        second = r.width == Width::None ? 0 : r.nibble;
    }
    emit(as, as.cpu.opcodeByte1);
    emit(as, static_cast<uint8_t>(first.nibble << 4 | second));
}

void inherentOne(Assembler& as) {
    emit(as, as.cpu.opcodeByte1);
    as.line.flags.relaxedEndCheck = true;
}

void inherentTwo(Assembler& as) {
    emit(as, as.cpu.opcodeByte1);
    emit(as, as.cpu.opcodeByte2);
    as.line.flags.relaxedEndCheck = true;
}

void sequence6800(Assembler& as) {
    // ABA, CBA and SBA go through the stack; TAB and TBA set the flags with TSTA.
    struct Sequence {
        char name[4];
        uint8_t bytes[4];
        int length;
    };
    static constexpr Sequence kSequences[] = {
        {"ABA", {0x34, 0x04, 0xAB, 0xE0}, 4}, {"CBA", {0x34, 0x04, 0xA1, 0xE0}, 4},
        {"SBA", {0x34, 0x04, 0xA0, 0xE0}, 4}, {"TAB", {0x1F, 0x89, 0x4D, 0}, 3},
        {"TBA", {0x1F, 0x98, 0x4D, 0}, 3},
    };
    const char* word = as.line.symbolWork.data();
    for (const Sequence& s : kSequences)
        if (word[0] == s.name[0] && word[1] == s.name[1] && word[2] == s.name[2])
            for (int i = 0; i < s.length; ++i) emit(as, s.bytes[i]);
    as.line.flags.relaxedEndCheck = true;
}

// The bits of the PSH/PUL postbyte, by register code.
constexpr auto kListBits = [] {
    std::array<uint8_t, 256> bits{};
    bits[reg::CC] = 0x01;
    bits[reg::A] = 0x02;
    bits[reg::B] = 0x04;
    bits[reg::D] = 0x06;
    bits[reg::DP] = 0x08;
    bits[reg::X] = 0x10;
    bits[reg::Y] = 0x20;
    bits[reg::U] = bits[reg::S] = 0x40; // the other stack pointer
    bits[reg::PC] = 0x80;
    return bits;
}();

void registerList(Assembler& as) {
    LineState& line = as.line;
    if (skipRegisters(as)) {
        emit(as, as.cpu.opcodeByte1);
        emit(as, 0);
        return;
    }
    uint8_t mask = 0;
    auto atEnd = [&] { return isOperandEnd(line.cur()); };
    while (!atEnd()) {
        if (!lookupRegister(as)) {
            reportError(as, ErrorCode::IllegalRegister);
            break;
        }
        mask |= kListBits[as.cpu.registerCode];
        if (atEnd()) break;
        if (line.cur() != ',') {
            reportError(as, ErrorCode::SyntaxError);
            break;
        }
        ++line.scanPtr;
        skipBlanks(line);
    }
    emit(as, as.cpu.opcodeByte1);
    emit(as, mask);
}

void byteOperand(Assembler& as) { memoryClass(as, 8, false, true, orByMode); }
void wordOperand(Assembler& as) { memoryClass(as, 16, false, true, orByMode); }
void wordOperandPrefixed(Assembler& as) { memoryClass(as, 16, true, true, orByMode); }
void store(Assembler& as) { memoryClass(as, 8, false, false, orByMode); }
void jumpToSubroutine(Assembler& as) { memoryClass(as, 8, false, false, orByMode); }
void storePrefixed(Assembler& as) { memoryClass(as, 8, true, false, storePrefixedByMode); }
void memoryModify(Assembler& as) { memoryClass(as, 8, false, false, memoryModifyByMode); }

void immediateOnly(Assembler& as) {
    // Two bytes, whatever the operand. Without "#" a name may be a register,
    // which is not looked up: such an operand is always read.
    if (as.line.cur() == '#' && skipValue(as, as.line.scanPtr + 1)) {
        emit(as, as.cpu.opcodeByte1);
        emit(as, 0);
        return;
    }
    AddressingMode mode = parseOperand(as, 8);
    emit(as, as.cpu.opcodeByte1);
    declareField(as, FieldKind::ImmediateByteField);
    emit(as, value(as).byte(0));
    if (mode != AddressingMode::Immediate) illegalMode(as);
}

void loadEffective(Assembler& as) {
    AddressingMode mode = parseOperand(as, 16);
    emit(as, as.cpu.opcodeByte1);
    emit(as, as.cpu.postbyte); // 00 after a non-indexed operand: the line keeps two bytes
    emitIndexedTail(as);
    if (mode != AddressingMode::Indexed) illegalMode(as);
}

void shortBranch(Assembler& as) {
    if (!skipValue(as, as.line.scanPtr)) evaluateBranchTarget(as);
    CpuState& cpu = as.cpu;
    if (as.expr.slot(1).external) {
        // A short branch cannot reach an external: it becomes the long form.
        if (cpu.opcodeByte1 == 0x20 || cpu.opcodeByte1 == 0x8D) {
            emit(as, cpu.opcodeByte2);
        } else {
            emit(as, 0x10);
            emit(as, cpu.opcodeByte1);
        }
        longDisplacement(as);
        return;
    }
    int32_t low = static_cast<int32_t>(value(as).low32());
    if (as.run.passNumber == 2 && (low < -128 || low > 127))
        jumpTooLarge(as, value(as), as.expr.slot(1).relocatable || cpu.absoluteTarget);
    emit(as, cpu.opcodeByte1);
    if (cpu.absoluteTarget) declareAbsoluteTarget(as, 1);
    emit(as, value(as).byte(0));
}

void longBranch(Assembler& as) {
    as.cpu.longBranchShort = true;
    if (!skipValue(as, as.line.scanPtr)) evaluateBranchTarget(as);
    emit(as, as.cpu.opcodeByte1);
    longDisplacement(as);
}

void longBranchPrefixed(Assembler& as) {
    as.cpu.longBranchPrefixed = true;
    if (!skipValue(as, as.line.scanPtr)) evaluateBranchTarget(as);
    emit(as, as.cpu.opcodeByte1);
    emit(as, as.cpu.opcodeByte2);
    longDisplacement(as);
}

} // namespace cls

} // namespace v6809
