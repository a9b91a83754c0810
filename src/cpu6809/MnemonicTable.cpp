#include "core/Assembler.h"
#include "cpu6809/Cpu.h"
#include "source/LetterGroups.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

namespace v6809 {

namespace {

using IC = InstructionClass;

struct MnemonicEntry {
    std::string_view name; // empty: closes a letter group
    uint8_t opcodeByte1;
    uint8_t opcodeByte2;
    InstructionClass cls;
};

constexpr MnemonicEntry end() { return {"", 0, 0, IC::InherentOne}; }

// clang-format off
// The 3-letter mnemonics, grouped by first letter, each group closed.
// name    opcode1 opcode2 class
constexpr auto kThreeLetter = std::to_array<MnemonicEntry>({
    {"ABX", 0x3A, 0, IC::InherentOne},      {"ABA", 0, 0, IC::Sequence6800},
    {"ASR", 0x07, 0, IC::MemoryModify},                  {"ASL", 0x08, 0, IC::MemoryModify},
    end(),
    {"BRA", 0x20, 0x16, IC::ShortBranch},                {"BSR", 0x8D, 0x17, IC::ShortBranch},
    {"BRN", 0x21, 0, IC::ShortBranch},                   {"BHI", 0x22, 0, IC::ShortBranch},
    {"BLS", 0x23, 0, IC::ShortBranch},                   {"BCC", 0x24, 0, IC::ShortBranch},
    {"BHS", 0x24, 0, IC::ShortBranch},                   {"BCS", 0x25, 0, IC::ShortBranch},
    {"BLO", 0x25, 0, IC::ShortBranch},                   {"BNE", 0x26, 0, IC::ShortBranch},
    {"BEQ", 0x27, 0, IC::ShortBranch},                   {"BVC", 0x28, 0, IC::ShortBranch},
    {"BVS", 0x29, 0, IC::ShortBranch},                   {"BPL", 0x2A, 0, IC::ShortBranch},
    {"BMI", 0x2B, 0, IC::ShortBranch},                   {"BGE", 0x2C, 0, IC::ShortBranch},
    {"BLT", 0x2D, 0, IC::ShortBranch},                   {"BGT", 0x2E, 0, IC::ShortBranch},
    {"BLE", 0x2F, 0, IC::ShortBranch},                   end(),
    {"CLC", 0x1C, 0xFE, IC::InherentTwo},                {"CLI", 0x1C, 0xEF, IC::InherentTwo},
    {"CLV", 0x1C, 0xFD, IC::InherentTwo},                {"CLF", 0x1C, 0xBF, IC::InherentTwo},
    {"CBA", 0, 0, IC::Sequence6800},                     {"COM", 0x03, 0, IC::MemoryModify},
    {"CLR", 0x0F, 0, IC::MemoryModify},                  {"CPX", 0x8C, 0, IC::WordOperand},
    end(),
    {"DAA", 0x19, 0, IC::InherentOne},                   {"DEX", 0x30, 0x1F, IC::InherentTwo},
    {"DES", 0x32, 0x7F, IC::InherentTwo},                {"DEY", 0x31, 0x3F, IC::InherentTwo},
    {"DEC", 0x0A, 0, IC::MemoryModify},                  end(),
    {"EXG", 0x1E, 0, IC::RegisterPair},                  end(),
    end(), // F
    end(), // G
    end(), // H
    {"INX", 0x30, 0x01, IC::InherentTwo},                {"INS", 0x32, 0x61, IC::InherentTwo},
    {"INY", 0x31, 0x21, IC::InherentTwo},                {"INC", 0x0C, 0, IC::MemoryModify},
    end(),
    {"JMP", 0x0E, 0, IC::MemoryModify},                  {"JSR", 0x8D, 0, IC::JumpToSubroutine},
    end(),
    end(), // K
    {"LSR", 0x04, 0, IC::MemoryModify},                  {"LSL", 0x08, 0, IC::MemoryModify},
    {"LDA", 0x86, 0, IC::ByteOperand},                   {"LDB", 0xC6, 0, IC::ByteOperand},
    {"LDD", 0xCC, 0, IC::WordOperand},                   {"LDU", 0xCE, 0, IC::WordOperand},
    {"LDX", 0x8E, 0, IC::WordOperand},                   {"LDS", 0x10, 0xCE, IC::WordOperandPrefixed},
    {"LDY", 0x10, 0x8E, IC::WordOperandPrefixed},        end(),
    {"MUL", 0x3D, 0, IC::InherentOne},                   end(),
    {"NOP", 0x12, 0, IC::InherentOne},                   {"NEG", 0x00, 0, IC::MemoryModify},
    end(),
    {"ORA", 0x8A, 0, IC::ByteOperand},                   {"ORB", 0xCA, 0, IC::ByteOperand},
    end(),
    end(), // P
    end(), // Q
    {"RTI", 0x3B, 0, IC::InherentOne},                   {"RTS", 0x39, 0, IC::InherentOne},
    {"ROR", 0x06, 0, IC::MemoryModify},                  {"ROL", 0x09, 0, IC::MemoryModify},
    end(),
    {"SEX", 0x1D, 0, IC::InherentOne},                   {"SWI", 0x3F, 0, IC::InherentOne},
    {"SEC", 0x1A, 0x01, IC::InherentTwo},                {"SEI", 0x1A, 0x10, IC::InherentTwo},
    {"SEV", 0x1A, 0x02, IC::InherentTwo},                {"SEF", 0x1A, 0x40, IC::InherentTwo},
    {"SBA", 0, 0, IC::Sequence6800},                     {"STA", 0x87, 0, IC::Store},
    {"STB", 0xC7, 0, IC::Store},                         {"STD", 0xCD, 0, IC::Store},
    {"STU", 0xCF, 0, IC::Store},                         {"STX", 0x8F, 0, IC::Store},
    {"STS", 0x10, 0xDF, IC::StorePrefixed},              {"STY", 0x10, 0x9F, IC::StorePrefixed},
    end(),
    {"TSX", 0x1F, 0x41, IC::InherentTwo},                {"TXS", 0x1F, 0x14, IC::InherentTwo},
    {"TAP", 0x1F, 0x8A, IC::InherentTwo},                {"TPA", 0x1F, 0xA8, IC::InherentTwo},
    {"TAB", 0, 0, IC::Sequence6800},                     {"TBA", 0, 0, IC::Sequence6800},
    {"TST", 0x0D, 0, IC::MemoryModify},                  {"TFR", 0x1F, 0, IC::RegisterPair},
    end(),
    end(), // U
    end(), // V
    {"WAI", 0x3C, 0xFF, IC::InherentTwo},                end(),
    end(), // X
    end(), // Y
    end(), // Z
});
// clang-format on

// clang-format off
// The 4-letter mnemonics.
// name     opcode1 opcode2 class
constexpr auto kFourLetter = std::to_array<MnemonicEntry>({
    {"ASLA", 0x48, 0, IC::InherentOne},     {"ASLB", 0x58, 0, IC::InherentOne},
    {"ASRA", 0x47, 0, IC::InherentOne},                  {"ASRB", 0x57, 0, IC::InherentOne},
    {"ADCA", 0x89, 0, IC::ByteOperand},                  {"ADCB", 0xC9, 0, IC::ByteOperand},
    {"ADDA", 0x8B, 0, IC::ByteOperand},                  {"ADDB", 0xCB, 0, IC::ByteOperand},
    {"ANDA", 0x84, 0, IC::ByteOperand},                  {"ANDB", 0xC4, 0, IC::ByteOperand},
    {"ADDD", 0xC3, 0, IC::WordOperand},                  end(),
    {"BITA", 0x85, 0, IC::ByteOperand},                  {"BITB", 0xC5, 0, IC::ByteOperand},
    end(),
    {"CLRA", 0x4F, 0, IC::InherentOne},                  {"CLRB", 0x5F, 0, IC::InherentOne},
    {"COMA", 0x43, 0, IC::InherentOne},                  {"COMB", 0x53, 0, IC::InherentOne},
    {"CLIF", 0x1C, 0xAF, IC::InherentTwo},               {"CMPA", 0x81, 0, IC::ByteOperand},
    {"CMPB", 0xC1, 0, IC::ByteOperand},                  {"CMPX", 0x8C, 0, IC::WordOperand},
    {"CMPD", 0x10, 0x83, IC::WordOperandPrefixed},       {"CMPS", 0x11, 0x8C, IC::WordOperandPrefixed},
    {"CMPU", 0x11, 0x83, IC::WordOperandPrefixed},       {"CMPY", 0x10, 0x8C, IC::WordOperandPrefixed},
    {"CWAI", 0x3C, 0, IC::ImmediateOnly},                end(),
    {"DECA", 0x4A, 0, IC::InherentOne},                  {"DECB", 0x5A, 0, IC::InherentOne},
    end(),
    {"EORA", 0x88, 0, IC::ByteOperand},                  {"EORB", 0xC8, 0, IC::ByteOperand},
    end(),
    end(), // F
    end(), // G
    end(), // H
    {"INCA", 0x4C, 0, IC::InherentOne},                  {"INCB", 0x5C, 0, IC::InherentOne},
    end(),
    end(), // J
    end(), // K
    {"LSLA", 0x48, 0, IC::InherentOne},                  {"LSLB", 0x58, 0, IC::InherentOne},
    {"LSRA", 0x44, 0, IC::InherentOne},                  {"LSRB", 0x54, 0, IC::InherentOne},
    {"LBRA", 0x16, 0, IC::LongBranch},                   {"LBSR", 0x17, 0, IC::LongBranch},
    {"LBRN", 0x10, 0x21, IC::LongBranchPrefixed},        {"LBHI", 0x10, 0x22, IC::LongBranchPrefixed},
    {"LBLS", 0x10, 0x23, IC::LongBranchPrefixed},        {"LBCC", 0x10, 0x24, IC::LongBranchPrefixed},
    {"LBHS", 0x10, 0x24, IC::LongBranchPrefixed},        {"LBCS", 0x10, 0x25, IC::LongBranchPrefixed},
    {"LBLO", 0x10, 0x25, IC::LongBranchPrefixed},        {"LBNE", 0x10, 0x26, IC::LongBranchPrefixed},
    {"LBEQ", 0x10, 0x27, IC::LongBranchPrefixed},        {"LBVC", 0x10, 0x28, IC::LongBranchPrefixed},
    {"LBVS", 0x10, 0x29, IC::LongBranchPrefixed},        {"LBPL", 0x10, 0x2A, IC::LongBranchPrefixed},
    {"LBMI", 0x10, 0x2B, IC::LongBranchPrefixed},        {"LBGE", 0x10, 0x2C, IC::LongBranchPrefixed},
    {"LBLT", 0x10, 0x2D, IC::LongBranchPrefixed},        {"LBGT", 0x10, 0x2E, IC::LongBranchPrefixed},
    {"LBLE", 0x10, 0x2F, IC::LongBranchPrefixed},        {"LEAX", 0x30, 0, IC::LoadEffective},
    {"LEAY", 0x31, 0, IC::LoadEffective},                {"LEAS", 0x32, 0, IC::LoadEffective},
    {"LEAU", 0x33, 0, IC::LoadEffective},                end(),
    end(), // M
    {"NEGA", 0x40, 0, IC::InherentOne},                  {"NEGB", 0x50, 0, IC::InherentOne},
    end(),
    {"ORCC", 0x1A, 0, IC::ImmediateOnly},                end(),
    {"PSHS", 0x34, 0, IC::RegisterList},                 {"PULS", 0x35, 0, IC::RegisterList},
    {"PSHU", 0x36, 0, IC::RegisterList},                 {"PULU", 0x37, 0, IC::RegisterList},
    end(),
    end(), // Q
    {"ROLA", 0x49, 0, IC::InherentOne},                  {"ROLB", 0x59, 0, IC::InherentOne},
    {"RORA", 0x46, 0, IC::InherentOne},                  {"RORB", 0x56, 0, IC::InherentOne},
    end(),
    {"SYNC", 0x13, 0, IC::InherentOne},                  {"SWI2", 0x10, 0x3F, IC::InherentTwo},
    {"SWI3", 0x11, 0x3F, IC::InherentTwo},               {"SEIF", 0x1A, 0x50, IC::InherentTwo},
    {"SBCA", 0x82, 0, IC::ByteOperand},                  {"SBCB", 0xC2, 0, IC::ByteOperand},
    {"SUBA", 0x80, 0, IC::ByteOperand},                  {"SUBB", 0xC0, 0, IC::ByteOperand},
    {"SUBD", 0x83, 0, IC::WordOperand},                  end(),
    {"TSTA", 0x4D, 0, IC::InherentOne},                  {"TSTB", 0x5D, 0, IC::InherentOne},
    end(),
    end(), // U
    end(), // V
    end(), // W
    end(), // X
    end(), // Y
    end(), // Z
});
// clang-format on

// clang-format off
// The only 5-letter mnemonic; its index has a group for A alone.
constexpr auto kFiveLetter = std::to_array<MnemonicEntry>({
    {"ANDCC", 0x1C, 0, IC::ImmediateOnly},
    end(),
});
// clang-format on

// clang-format off
// name of the handler for each class, in the order of InstructionClass
constexpr std::array<ClassHandler, static_cast<size_t>(IC::Count)> kClassHandlers{
    cls::inherentOne,  cls::inherentTwo,         cls::registerList,  cls::memoryModify, cls::store,
    cls::storePrefixed, cls::jumpToSubroutine,   cls::byteOperand,   cls::wordOperand,  cls::wordOperandPrefixed,
    cls::immediateOnly, cls::shortBranch,        cls::longBranch,    cls::longBranchPrefixed,
    cls::registerPair,  cls::loadEffective,      cls::sequence6800,
};
// clang-format on

static_assert(lettersGrouped(kThreeLetter, 26, 3, 3),
              "3-letter table: a closed group per letter, names unique");
static_assert(lettersGrouped(kFourLetter, 26, 4, 4),
              "4-letter table: a closed group per letter, names unique");
static_assert(lettersGrouped(kFiveLetter, 1, 5, 5), "the 5-letter table holds one closed group");

constexpr size_t countNames(auto const& table) {
    size_t n = 0;
    for (const MnemonicEntry& e : table) n += !e.name.empty();
    return n;
}
static_assert(countNames(kThreeLetter) + countNames(kFourLetter) + countNames(kFiveLetter) == 166,
              "the instruction set has 166 mnemonics");

// The three tables behind one index on the whole name, packed a character a
// byte. The multiplier gives every name a slot of its own, so a lookup is one
// probe; it finds what the letter groups hold.

// What a lookup needs of an entry, held in the slot itself.
struct IndexSlot {
    uint64_t key = 0;
    ClassHandler handler = nullptr;
    uint8_t opcodeByte1 = 0;
    uint8_t opcodeByte2 = 0;
};

constexpr size_t kIndexSize = 1024;
constexpr size_t slotOf(uint64_t key) { return static_cast<size_t>((key * 0x2E4E743443133895u) >> 54); }
static_assert(kIndexSize == size_t{1} << 10, "slotOf yields 10 bits");

struct MnemonicIndex {
    std::array<IndexSlot, kIndexSize> slots{};
    bool collision = false;
};

// An empty slot holds a key that belongs to another slot, so no word probing
// it can match: any word, of any length, is looked up with one compare.
constexpr MnemonicIndex kMnemonicIndex = [] {
    MnemonicIndex index;
    for (size_t i = 0; i < kIndexSize; ++i) index.slots[i].key = slotOf(0) == i ? ~uint64_t{0} : 0;
    auto add = [&](const auto& table) {
        for (const MnemonicEntry& e : table) {
            if (e.name.empty()) continue;
            IndexSlot& slot = index.slots[slotOf(packName(e.name))];
            if (slot.handler != nullptr) index.collision = true;
            slot = {packName(e.name), kClassHandlers[static_cast<size_t>(e.cls)], e.opcodeByte1,
                    e.opcodeByte2};
        }
    };
    add(kThreeLetter);
    add(kFourLetter);
    add(kFiveLetter);
    return index;
}();
static_assert(!kMnemonicIndex.collision, "every mnemonic has a slot of its own");
static_assert(slotOf(~uint64_t{0}) != slotOf(0), "the two keys of empty slots lie in other slots");
static_assert(kMnemonicIndex.slots[slotOf(0)].handler == nullptr &&
                  kMnemonicIndex.slots[slotOf(~uint64_t{0})].handler == nullptr,
              "the slots of the two keys of empty slots hold no mnemonic");

// The first eight bytes of the name work area, as one number.
uint64_t workBytes(const std::array<char, LineState::kSymbolWork>& work) {
    static_assert(LineState::kSymbolWork >= 8);
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t w;
        std::memcpy(&w, work.data(), sizeof w);
        return w;
    } else {
        uint64_t w = 0;
        for (size_t i = 0; i < 8; ++i) w |= static_cast<uint64_t>(static_cast<uint8_t>(work[i])) << (8 * i);
        return w;
    }
}

} // namespace

bool lookupMnemonic(Assembler& as) {
    // The bytes past the word are NUL, so the eight bytes are mostly the
    // packed name already, and no key with a character behind a NUL is a
    // mnemonic's: a hit on them is the hit on the name. Only a miss is tried
    // again, with the bytes cut at the first NUL, when that changes them (a
    // word holding a NUL).
    uint64_t w = workBytes(as.line.symbolWork);
    const IndexSlot* slot = &kMnemonicIndex.slots[slotOf(w)];
    if (slot->key != w) {
        uint64_t key = upToNul(w);
        if (key == w) return false;
        slot = &kMnemonicIndex.slots[slotOf(key)];
        if (slot->key != key) return false;
    }
    as.cpu.opcodeByte1 = slot->opcodeByte1;
    as.cpu.opcodeByte2 = slot->opcodeByte2;
    as.line.flags.lineIsInstruction = true;
    slot->handler(as);
    return true;
}

} // namespace v6809
