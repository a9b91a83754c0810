// What a hand edit of the instruction set tables could break, checked when
// they are compiled.
#include "isa/Opcodes.h"
#include "isa/Cycles.h"
#include "isa/IndexedForms.h"
#include "isa/Registers.h"

#include <cstddef>
#include <initializer_list>

namespace v6809::isa {

namespace {

constexpr bool eachOpcodeOnce() {
    for (size_t i = 0; i < kOpcodeList.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            if (kOpcodeList[i].page == kOpcodeList[k].page && kOpcodeList[i].code == kOpcodeList[k].code)
                return false;
    return true;
}

constexpr size_t validOn(const Page& page) {
    size_t n = 0;
    for (const Opcode& op : page) n += op.valid();
    return n;
}

constexpr bool wellFormed() {
    for (const Opcode& op : kOpcodeList) {
        if (op.mnemonic.empty() || !op.valid()) return false;
        if (op.page != 0 && op.page != kPage2 && op.page != kPage3) return false;
        if (op.length != (op.page != 0) + 1 + operandBytes(op.mode)) return false;
        if ((op.mode == Mode::Indexed) != (op.extra == CycleExtra::Indexed)) return false;
        bool list = op.mode == Mode::RegisterListS || op.mode == Mode::RegisterListU;
        if (list != (op.extra == CycleExtra::PerByte)) return false;
        if (op.extra == CycleExtra::Taken && (op.page != kPage2 || op.mode != Mode::Relative16)) return false;
    }
    return true;
}

// The mode follows from where the opcode stands in the map: from $80 on, bits
// 4-5 give immediate, direct, indexed, extended; below, the rows do.
constexpr bool modesFollowTheMap() {
    for (const Opcode& op : kOpcodeList) {
        Mode expected = Mode::None;
        if (op.code >= 0x80) {
            constexpr Mode kColumns[] = {Mode::Immediate8, Mode::Direct, Mode::Indexed, Mode::Extended};
            expected = kColumns[(op.code >> 4) & 3];
            if (expected == Mode::Immediate8) {
                if (op.mode == Mode::Immediate16 ||
                    (op.page == 0 && op.code == 0x8D && op.mode == Mode::Relative8))
                    expected = op.mode;
            }
        } else {
            switch (op.code >> 4) {
            case 0x0: expected = Mode::Direct; break;
            case 0x2: expected = op.page == 0 ? Mode::Relative8 : Mode::Relative16; break;
            case 0x4:
            case 0x5: expected = Mode::Inherent; break;
            case 0x6: expected = Mode::Indexed; break;
            case 0x7: expected = Mode::Extended; break;
            default: expected = op.mode; break; // rows 1 and 3 hold instructions of every kind
            }
        }
        if (op.mode != expected) return false;
    }
    return true;
}

// A 16-bit register takes a 16-bit immediate operand: the mnemonics whose
// register is D, X, Y, U or S, and only they.
constexpr bool immediateWidthsMatchRegisters() {
    for (const Opcode& op : kOpcodeList) {
        if (immediateBits(op.mode) == 0) continue;
        char last = op.mnemonic.back();
        bool wide = last == 'D' || last == 'X' || last == 'Y' || last == 'U' || last == 'S';
        if (wide != (op.mode == Mode::Immediate16)) return false;
    }
    return true;
}

// Compared pair by pair, the mode first: the whole search would take longer
// than a compiler allows a constant expression.
constexpr bool mnemonicAndModeUnique() {
    for (size_t i = 0; i < kOpcodeList.size(); ++i)
        for (size_t k = 0; k < i; ++k) {
            bool immediate =
                immediateBits(kOpcodeList[i].mode) != 0 && immediateBits(kOpcodeList[k].mode) != 0;
            if ((kOpcodeList[i].mode == kOpcodeList[k].mode || immediate) &&
                kOpcodeList[i].mnemonic == kOpcodeList[k].mnemonic)
                return false;
        }
    return true;
}

constexpr bool noneValid(const Page& page, std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes)
        if (page[c].valid()) return false;
    return true;
}

static_assert(eachOpcodeOnce(), "an opcode is listed twice");
static_assert(validOn(kPage0) == 221 && validOn(kPage10) == 38 && validOn(kPage11) == 9,
              "the opcode map has 221 opcodes without prefix, 38 behind $10 and 9 behind $11");
static_assert(kOpcodeList.size() == 268);
static_assert(wellFormed(), "an entry's length, page or extra cycles do not fit its mode");
static_assert(modesFollowTheMap(), "an entry's mode is not the one its place in the map gives");
static_assert(immediateWidthsMatchRegisters(), "an immediate operand has the wrong width");
static_assert(mnemonicAndModeUnique(), "a mnemonic has two opcodes in one mode");
static_assert(kOpcodeList[opcodeIndex("LDA", Mode::Immediate16)].code == 0x86 &&
                  countOpcodes("ASL", Mode::Extended) == 1 &&
                  kOpcodeList[opcodeIndex("STY", Mode::Indexed)].page == kPage2 &&
                  opcodeIndex("LSL", Mode::Direct) == -1,
              "the search an assembler runs");
// The holes of the map, and the prefixes, are no instructions.
static_assert(noneValid(kPage0, {0x01, 0x02, 0x05, 0x0B, 0x10, 0x11, 0x14, 0x15, 0x18, 0x1B, 0x38, 0x3E,
                                 0x41, 0x42, 0x45, 0x4B, 0x4E, 0x51, 0x52, 0x55, 0x5B, 0x5E, 0x61, 0x62,
                                 0x65, 0x6B, 0x71, 0x72, 0x75, 0x7B, 0x87, 0x8F, 0xC7, 0xCD, 0xCF}),
              "an undocumented opcode is marked valid");
static_assert(noneValid(kPage10,
                        {0x10, 0x11, 0x16, 0x17, 0x20, 0x3E, 0x80, 0x8D, 0x9D, 0xAD, 0xBD, 0xC3, 0xCC}),
              "an undocumented opcode behind $10 is marked valid");
static_assert(noneValid(kPage11, {0x10, 0x11, 0x20, 0x21, 0x8E, 0x9E, 0xCE}),
              "an undocumented opcode behind $11 is marked valid");

// Postbytes: each matches one form at most; 128 five-bit offsets, 12 plain
// and 10 indirect forms for each of the four registers, and 9F.
constexpr bool eachPostbyteOneForm() {
    for (size_t p = 0; p < 256; ++p) {
        int n = 0;
        for (const IndexedForm& f : kIndexedForms) n += (p & f.mask) == f.pattern;
        if (n > 1) return false;
    }
    return true;
}
constexpr size_t definedPostbytes() {
    size_t n = 0;
    for (uint8_t f : kPostbyteForm) n += f != kNoForm;
    return n;
}
constexpr bool formsConsistent() {
    for (const IndexedForm& f : kIndexedForms) {
        size_t bytes = f.kind == IndexKind::Offset8 || f.kind == IndexKind::Pcr8 ? 1
                       : f.kind == IndexKind::Offset16 || f.kind == IndexKind::Pcr16 ||
                               f.kind == IndexKind::ExtendedIndirect
                           ? 2
                           : 0;
        if (f.offsetBytes != bytes || (f.pattern & ~f.mask) != 0) return false;
        // ,R+ and ,-R have no indirect form; everything else adds 3 cycles when indirect.
        if (f.indirect && (f.kind == IndexKind::Increment1 || f.kind == IndexKind::Decrement1)) return false;
    }
    return true;
}
static_assert(kIndexedForms.size() == 24, "13 plain forms and 11 indirect ones");
static_assert(eachPostbyteOneForm(), "a postbyte matches two forms");
static_assert(definedPostbytes() == 128 + 4 * 12 + 4 * 10 + 1, "the datasheet defines 217 postbytes");
static_assert(formsConsistent(), "a form's offset bytes do not fit its kind");
constexpr bool noForm(std::initializer_list<uint8_t> postbytes) {
    for (uint8_t p : postbytes)
        if (kPostbyteForm[p] != kNoForm) return false;
    return true;
}
static_assert(noForm({0x87, 0x8A, 0x8E, 0x8F, 0x90, 0x92, 0x97, 0x9A, 0x9E, 0xBF, 0xDF, 0xFF}),
              "an undefined postbyte has a form");
static_assert(kPostbyteCycles[0x84] == 0 && kPostbyteCycles[0x9F] == 5 && kPostbyteCycles[0xAD] == 5 &&
              kPostbyteCycles[0x9D] == 8 && kPostbyteCycles[0x1F] == 1);

// Registers: every TFR/EXG code once; the stack bits move 12 bytes at most.
constexpr bool transferCodesOnce() {
    for (size_t i = 0; i < kRegisterInfo.size(); ++i) {
        if (kRegisterInfo[i].reg != static_cast<Register>(i)) return false;
        if (kTransferRegister[kRegisterInfo[i].transferCode] != kRegisterInfo[i].reg) return false;
    }
    return true;
}
static_assert(transferCodesOnce(), "kRegisterInfo is not in the order of Register, or a code is used twice");
static_assert(kStackedBytes[0xFF] == 12 && kStackedBytes[0x06] == 2 && kStackedBytes[0x80] == 2);
static_assert(kRegisterNames.size() == 12, "A B CC CCR D DP PC PCR S U X Y");

// A few cycle counts of the listing's point of view.
static_assert(cycleCount(0, 0xA6, 0x89).cycles == 8 && cycleCount(0, 0x34, 0xFF).cycles == 17);
static_assert(cycleCount(kPage2, 0x26).cycles == 5 && cycleCount(kPage2, 0x26).pending == CycleExtra::Taken);
static_assert(cycleCount(0, 0x87).cycles == 0);

} // namespace

} // namespace v6809::isa
