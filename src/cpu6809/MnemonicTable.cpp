#include "core/Assembler.h"
#include "cpu6809/Cpu.h"
#include "isa/Opcodes.h"
#include "source/LetterGroups.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

namespace v6809 {

namespace {

using IC = InstructionClass;

// The fixed bytes a 6800-style mnemonic stands for.
struct Sequence {
    std::array<uint8_t, 4> bytes{};
    uint8_t length = 0;
};
template <typename... B> constexpr Sequence seq(B... bytes) {
    return {{static_cast<uint8_t>(bytes)...}, static_cast<uint8_t>(sizeof...(bytes))};
}

// A mnemonic: its class, and the name the opcode map gives its opcodes when
// it is an alias (LSL for ASL, CPX for CMPX, BHS for BCC); the opcodes
// themselves come from the map. A 6800-style mnemonic has its bytes instead.
struct MnemonicEntry {
    std::string_view name; // empty: closes a letter group
    InstructionClass cls;
    std::string_view mapName = {};
    Sequence sequence = {};

    constexpr std::string_view opcodeName() const { return mapName.empty() ? name : mapName; }
};

constexpr MnemonicEntry end() { return {"", IC::InherentOne}; }

// clang-format off
// The 3-letter mnemonics, grouped by first letter, each group closed.
// name   class                  opcode map name (an alias), 6800-style bytes
constexpr auto kThreeLetter = std::to_array<MnemonicEntry>({
    {"ABX", IC::InherentOne},                      {"ABA", IC::Sequence6800, "", seq(0x34, 0x04, 0xAB, 0xE0)},
    {"ASR", IC::MemoryModify},                     {"ASL", IC::MemoryModify},
    end(),
    {"BRA", IC::ShortBranch},                      {"BSR", IC::ShortBranch},
    {"BRN", IC::ShortBranch},                      {"BHI", IC::ShortBranch},
    {"BLS", IC::ShortBranch},                      {"BCC", IC::ShortBranch},
    {"BHS", IC::ShortBranch, "BCC"},               {"BCS", IC::ShortBranch},
    {"BLO", IC::ShortBranch, "BCS"},               {"BNE", IC::ShortBranch},
    {"BEQ", IC::ShortBranch},                      {"BVC", IC::ShortBranch},
    {"BVS", IC::ShortBranch},                      {"BPL", IC::ShortBranch},
    {"BMI", IC::ShortBranch},                      {"BGE", IC::ShortBranch},
    {"BLT", IC::ShortBranch},                      {"BGT", IC::ShortBranch},
    {"BLE", IC::ShortBranch},                      end(),
    {"CLC", IC::InherentTwo, "", seq(0x1C, 0xFE)}, {"CLI", IC::InherentTwo, "", seq(0x1C, 0xEF)},
    {"CLV", IC::InherentTwo, "", seq(0x1C, 0xFD)}, {"CLF", IC::InherentTwo, "", seq(0x1C, 0xBF)},
    {"CBA", IC::Sequence6800, "", seq(0x34, 0x04, 0xA1, 0xE0)}, {"COM", IC::MemoryModify},
    {"CLR", IC::MemoryModify},                     {"CPX", IC::WordOperand, "CMPX"},
    end(),
    {"DAA", IC::InherentOne},                      {"DEX", IC::InherentTwo, "", seq(0x30, 0x1F)},
    {"DES", IC::InherentTwo, "", seq(0x32, 0x7F)}, {"DEY", IC::InherentTwo, "", seq(0x31, 0x3F)},
    {"DEC", IC::MemoryModify},                     end(),
    {"EXG", IC::RegisterPair},                     end(),
    end(), // F
    end(), // G
    end(), // H
    {"INX", IC::InherentTwo, "", seq(0x30, 0x01)}, {"INS", IC::InherentTwo, "", seq(0x32, 0x61)},
    {"INY", IC::InherentTwo, "", seq(0x31, 0x21)}, {"INC", IC::MemoryModify},
    end(),
    {"JMP", IC::MemoryModify},                     {"JSR", IC::JumpToSubroutine},
    end(),
    end(), // K
    {"LSR", IC::MemoryModify},                     {"LSL", IC::MemoryModify, "ASL"},
    {"LDA", IC::ByteOperand},                      {"LDB", IC::ByteOperand},
    {"LDD", IC::WordOperand},                      {"LDU", IC::WordOperand},
    {"LDX", IC::WordOperand},                      {"LDS", IC::WordOperandPrefixed},
    {"LDY", IC::WordOperandPrefixed},              end(),
    {"MUL", IC::InherentOne},                      end(),
    {"NOP", IC::InherentOne},                      {"NEG", IC::MemoryModify},
    end(),
    {"ORA", IC::ByteOperand},                      {"ORB", IC::ByteOperand},
    end(),
    end(), // P
    end(), // Q
    {"RTI", IC::InherentOne},                      {"RTS", IC::InherentOne},
    {"ROR", IC::MemoryModify},                     {"ROL", IC::MemoryModify},
    end(),
    {"SEX", IC::InherentOne},                      {"SWI", IC::InherentOne},
    {"SEC", IC::InherentTwo, "", seq(0x1A, 0x01)}, {"SEI", IC::InherentTwo, "", seq(0x1A, 0x10)},
    {"SEV", IC::InherentTwo, "", seq(0x1A, 0x02)}, {"SEF", IC::InherentTwo, "", seq(0x1A, 0x40)},
    {"SBA", IC::Sequence6800, "", seq(0x34, 0x04, 0xA0, 0xE0)}, {"STA", IC::Store},
    {"STB", IC::Store},                            {"STD", IC::Store},
    {"STU", IC::Store},                            {"STX", IC::Store},
    {"STS", IC::StorePrefixed},                    {"STY", IC::StorePrefixed},
    end(),
    {"TSX", IC::InherentTwo, "", seq(0x1F, 0x41)}, {"TXS", IC::InherentTwo, "", seq(0x1F, 0x14)},
    {"TAP", IC::InherentTwo, "", seq(0x1F, 0x8A)}, {"TPA", IC::InherentTwo, "", seq(0x1F, 0xA8)},
    {"TAB", IC::Sequence6800, "", seq(0x1F, 0x89, 0x4D)}, {"TBA", IC::Sequence6800, "", seq(0x1F, 0x98, 0x4D)},
    {"TST", IC::MemoryModify},                     {"TFR", IC::RegisterPair},
    end(),
    end(), // U
    end(), // V
    {"WAI", IC::InherentTwo, "", seq(0x3C, 0xFF)}, end(),
    end(), // X
    end(), // Y
    end(), // Z
});
// clang-format on

// clang-format off
// The 4-letter mnemonics.
// name    class                  opcode map name (an alias), 6800-style bytes
constexpr auto kFourLetter = std::to_array<MnemonicEntry>({
    {"ASLA", IC::InherentOne},                     {"ASLB", IC::InherentOne},
    {"ASRA", IC::InherentOne},                     {"ASRB", IC::InherentOne},
    {"ADCA", IC::ByteOperand},                     {"ADCB", IC::ByteOperand},
    {"ADDA", IC::ByteOperand},                     {"ADDB", IC::ByteOperand},
    {"ANDA", IC::ByteOperand},                     {"ANDB", IC::ByteOperand},
    {"ADDD", IC::WordOperand},                     end(),
    {"BITA", IC::ByteOperand},                     {"BITB", IC::ByteOperand},
    end(),
    {"CLRA", IC::InherentOne},                     {"CLRB", IC::InherentOne},
    {"COMA", IC::InherentOne},                     {"COMB", IC::InherentOne},
    {"CLIF", IC::InherentTwo, "", seq(0x1C, 0xAF)}, {"CMPA", IC::ByteOperand},
    {"CMPB", IC::ByteOperand},                     {"CMPX", IC::WordOperand},
    {"CMPD", IC::WordOperandPrefixed},             {"CMPS", IC::WordOperandPrefixed},
    {"CMPU", IC::WordOperandPrefixed},             {"CMPY", IC::WordOperandPrefixed},
    {"CWAI", IC::ImmediateOnly},                   end(),
    {"DECA", IC::InherentOne},                     {"DECB", IC::InherentOne},
    end(),
    {"EORA", IC::ByteOperand},                     {"EORB", IC::ByteOperand},
    end(),
    end(), // F
    end(), // G
    end(), // H
    {"INCA", IC::InherentOne},                     {"INCB", IC::InherentOne},
    end(),
    end(), // J
    end(), // K
    {"LSLA", IC::InherentOne, "ASLA"},             {"LSLB", IC::InherentOne, "ASLB"},
    {"LSRA", IC::InherentOne},                     {"LSRB", IC::InherentOne},
    {"LBRA", IC::LongBranch},                      {"LBSR", IC::LongBranch},
    {"LBRN", IC::LongBranchPrefixed},              {"LBHI", IC::LongBranchPrefixed},
    {"LBLS", IC::LongBranchPrefixed},              {"LBCC", IC::LongBranchPrefixed},
    {"LBHS", IC::LongBranchPrefixed, "LBCC"},      {"LBCS", IC::LongBranchPrefixed},
    {"LBLO", IC::LongBranchPrefixed, "LBCS"},      {"LBNE", IC::LongBranchPrefixed},
    {"LBEQ", IC::LongBranchPrefixed},              {"LBVC", IC::LongBranchPrefixed},
    {"LBVS", IC::LongBranchPrefixed},              {"LBPL", IC::LongBranchPrefixed},
    {"LBMI", IC::LongBranchPrefixed},              {"LBGE", IC::LongBranchPrefixed},
    {"LBLT", IC::LongBranchPrefixed},              {"LBGT", IC::LongBranchPrefixed},
    {"LBLE", IC::LongBranchPrefixed},              {"LEAX", IC::LoadEffective},
    {"LEAY", IC::LoadEffective},                   {"LEAS", IC::LoadEffective},
    {"LEAU", IC::LoadEffective},                   end(),
    end(), // M
    {"NEGA", IC::InherentOne},                     {"NEGB", IC::InherentOne},
    end(),
    {"ORCC", IC::ImmediateOnly},                   end(),
    {"PSHS", IC::RegisterList},                    {"PULS", IC::RegisterList},
    {"PSHU", IC::RegisterList},                    {"PULU", IC::RegisterList},
    end(),
    end(), // Q
    {"ROLA", IC::InherentOne},                     {"ROLB", IC::InherentOne},
    {"RORA", IC::InherentOne},                     {"RORB", IC::InherentOne},
    end(),
    {"SYNC", IC::InherentOne},                     {"SWI2", IC::InherentTwo},
    {"SWI3", IC::InherentTwo},                     {"SEIF", IC::InherentTwo, "", seq(0x1A, 0x50)},
    {"SBCA", IC::ByteOperand},                     {"SBCB", IC::ByteOperand},
    {"SUBA", IC::ByteOperand},                     {"SUBB", IC::ByteOperand},
    {"SUBD", IC::WordOperand},                     end(),
    {"TSTA", IC::InherentOne},                     {"TSTB", IC::InherentOne},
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
    {"ANDCC", IC::ImmediateOnly},                  end(),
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
// A letter without mnemonics still needs its lone end(), or the groups after it would stand for
// the wrong letters.
static_assert(lettersGrouped(kFourLetter, 26, 4, 4),
              "4-letter table: a closed group per letter, names unique");
// ANDCC begins with A, so one group is enough. A five-letter name with a later first letter would
// need more groups, and a larger count here.
static_assert(lettersGrouped(kFiveLetter, 1, 5, 5), "the 5-letter table holds one closed group");

// Counts the real entries and leaves out the group closers: the five-letter table has two entries
// but counts as 1.
constexpr size_t countNames(auto const& table) {
    size_t n = 0;
    for (const MnemonicEntry& e : table) n += !e.name.empty();
    return n;
}
// A row lost in an edit can leave its group well formed, so the total is checked as well. Adding
// or removing a mnemonic means changing this number.
static_assert(countNames(kThreeLetter) + countNames(kFourLetter) + countNames(kFiveLetter) == 166,
              "the instruction set has 166 mnemonics");

// The opcodes of a mnemonic, from the opcode map.

using isa::Mode;

// The modes of the map a class takes, by AddressingMode (Immediate,
// Direct, Indexed, Extended), or its one mode first; Mode::None where it
// has no opcode.
constexpr std::array<Mode, 4> classModes(InstructionClass cls) {
    switch (cls) {
    case IC::InherentOne:
    case IC::InherentTwo: return {Mode::Inherent};
    case IC::RegisterList: return {Mode::RegisterListS};
    case IC::MemoryModify:
    case IC::Store:
    case IC::StorePrefixed:
    case IC::JumpToSubroutine: return {Mode::None, Mode::Direct, Mode::Indexed, Mode::Extended};
    case IC::ByteOperand: return {Mode::Immediate8, Mode::Direct, Mode::Indexed, Mode::Extended};
    case IC::WordOperand:
    case IC::WordOperandPrefixed: return {Mode::Immediate16, Mode::Direct, Mode::Indexed, Mode::Extended};
    case IC::ImmediateOnly: return {Mode::Immediate8};
    case IC::ShortBranch: return {Mode::Relative8};
    case IC::LongBranch:
    case IC::LongBranchPrefixed: return {Mode::Relative16};
    case IC::RegisterPair: return {Mode::RegisterPair};
    case IC::LoadEffective: return {Mode::Indexed};
    case IC::Sequence6800:
    case IC::Count: break;
    }
    return {};
}

// The opcode map's mnemonics packed a character a byte, once: a mnemonic
// is looked up among them as one number.
constexpr auto kMapKeys = [] {
    std::array<uint64_t, isa::kOpcodeList.size()> keys{};
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = packName(isa::kOpcodeList[i].mnemonic);
    return keys;
}();

// The map's opcodes of `name` in each of `modes`, each valid when the map
// holds it exactly once, in one walk over the map. A register list is
// pushed or pulled on S or on U.
constexpr std::array<OpcodeBytes, 4> mapOpcodes(std::string_view name, const std::array<Mode, 4>& modes) {
    std::array<OpcodeBytes, 4> found{};
    std::array<int, 4> count{};
    uint64_t key = packName(name);
    for (size_t i = 0; i < kMapKeys.size(); ++i) {
        if (kMapKeys[i] != key) continue;
        const isa::Opcode& op = isa::kOpcodeList[i];
        for (size_t m = 0; m < modes.size(); ++m) {
            bool list = modes[m] == Mode::RegisterListS && op.mode == Mode::RegisterListU;
            if (modes[m] == Mode::None || (op.mode != modes[m] && !list)) continue;
            found[m] = {op.page, op.code, true};
            ++count[m];
        }
    }
    for (size_t m = 0; m < modes.size(); ++m)
        if (count[m] != 1) found[m] = {};
    return found;
}

// The long form of a short branch: LBRA for BRA, LBSR for BSR, LBcc for Bcc.
constexpr OpcodeBytes longForm(std::string_view name) {
    std::array<char, 4> text{'L', name[0], name[1], name[2]};
    return mapOpcodes(std::string_view(text.data(), text.size()), {Mode::Relative16})[0];
}

constexpr MnemonicCode codeOf(const MnemonicEntry& e) {
    MnemonicCode code;
    if (e.name.empty()) return code;
    if (e.sequence.length != 0) {
        code.sequence = e.sequence.bytes;
        code.sequenceLength = e.sequence.length;
        return code;
    }
    code.byMode = mapOpcodes(e.opcodeName(), classModes(e.cls));
    if (e.cls == IC::ShortBranch) code.longForm = longForm(e.opcodeName());
    return code;
}

// The code of every entry of a table, made once.
template <size_t N> constexpr std::array<MnemonicCode, N> codesOf(const std::array<MnemonicEntry, N>& table) {
    std::array<MnemonicCode, N> codes{};
    for (size_t i = 0; i < N; ++i) codes[i] = codeOf(table[i]);
    return codes;
}
constexpr auto kThreeLetterCodes = codesOf(kThreeLetter);
constexpr auto kFourLetterCodes = codesOf(kFourLetter);
constexpr auto kFiveLetterCodes = codesOf(kFiveLetter);

// Every opcode a mnemonic needs is in the map, once, on the page its class
// says, and the modes of a memory instruction keep the map's columns: what
// the classes encoded by arithmetic before they read the map.
constexpr bool codeFollowsTheMap(const MnemonicEntry& e, const MnemonicCode& code) {
    if (e.name.empty()) return true;
    if (e.cls == IC::Sequence6800 || (e.cls == IC::InherentTwo && e.sequence.length != 0))
        return e.sequence.length != 0 && e.mapName.empty();
    if (e.sequence.length != 0) return false;
    std::array<Mode, 4> modes = classModes(e.cls);
    for (size_t m = 0; m < modes.size(); ++m)
        if ((modes[m] != Mode::None) != code.byMode[m].valid) return false;
    uint8_t page = code.only().valid ? code.only().prefix : code.in(AddressingMode::Direct).prefix;
    bool prefixed = e.cls == IC::InherentTwo || e.cls == IC::StorePrefixed ||
                    e.cls == IC::WordOperandPrefixed || e.cls == IC::LongBranchPrefixed;
    if ((page != 0) != prefixed) return false;
    if (modes[1] == Mode::Direct) {
        uint8_t direct = code.in(AddressingMode::Direct).code;
        // Direct, indexed and extended lie in one row of the map: $0x, $6x
        // and $7x for NEG and its kin, $9x to $Fx (by $10) for the others.
        int step = e.cls == IC::MemoryModify ? 0x60 : 0x10;
        if (code.in(AddressingMode::Indexed).code != direct + step ||
            code.in(AddressingMode::Extended).code != direct + step + 0x10)
            return false;
        for (AddressingMode m : {AddressingMode::Indexed, AddressingMode::Extended})
            if (code.in(m).prefix != page) return false;
        const OpcodeBytes& immediate = code.in(AddressingMode::Immediate);
        if (immediate.valid && (immediate.code != direct - 0x10 || immediate.prefix != page)) return false;
    }
    if (e.cls == IC::ShortBranch) {
        // BRA and BSR become LBRA and LBSR, the others LBcc on page 2 with
        // the same opcode.
        const OpcodeBytes& l = code.longForm;
        bool unconditional = e.opcodeName() == "BRA" || e.opcodeName() == "BSR";
        if (!l.valid ||
            (unconditional ? l.prefix != 0 : l.prefix != isa::kPage2 || l.code != code.only().code))
            return false;
    }
    return true;
}

template <size_t N>
constexpr bool tableFollowsTheMap(const std::array<MnemonicEntry, N>& table,
                                  const std::array<MnemonicCode, N>& codes) {
    for (size_t i = 0; i < N; ++i)
        if (!codeFollowsTheMap(table[i], codes[i])) return false;
    return true;
}
static_assert(tableFollowsTheMap(kThreeLetter, kThreeLetterCodes) &&
                  tableFollowsTheMap(kFourLetter, kFourLetterCodes) &&
                  tableFollowsTheMap(kFiveLetter, kFiveLetterCodes),
              "every opcode of every mnemonic is in the map once, where its class puts it");

// The three tables behind one index on the whole name, packed a character a
// byte. The multiplier gives every name a slot of its own, so a lookup is one
// probe.

// What a lookup needs of an entry, held in the slot itself.
struct IndexSlot {
    uint64_t key = 0;
    ClassHandler handler = nullptr;
    MnemonicCode code;
};

// With 166 names about one slot in six is taken, which leaves room for a multiplier that keeps
// them all apart.
constexpr size_t kIndexSize = 1024;
// The product wraps modulo 2^64 and the shift keeps its top 10 bits, so the result is 0 to 1023
// and needs no bounds check. Key 0 always gives slot 0.
constexpr size_t slotOf(uint64_t key) { return static_cast<size_t>((key * 0x2E4E743443133895u) >> 54); }
static_assert(kIndexSize == size_t{1} << 10, "slotOf yields 10 bits");

// The flag is kept beside the slots so that an assertion after the build can read it.
struct MnemonicIndex {
    std::array<IndexSlot, kIndexSize> slots{};
    bool collision = false;
};

// An empty slot holds a key that belongs to another slot, so no word probing
// it can match: any word, of any length, is looked up with one compare.
constexpr MnemonicIndex kMnemonicIndex = [] {
    MnemonicIndex index;
    for (size_t i = 0; i < kIndexSize; ++i) index.slots[i].key = slotOf(0) == i ? ~uint64_t{0} : 0;
    auto add = [&](const auto& table, const auto& codes) {
        for (size_t i = 0; i < table.size(); ++i) {
            const MnemonicEntry& e = table[i];
            if (e.name.empty()) continue;
            IndexSlot& slot = index.slots[slotOf(packName(e.name))];
            if (slot.handler != nullptr) index.collision = true;
            slot = {packName(e.name), kClassHandlers[static_cast<size_t>(e.cls)], codes[i]};
        }
    };
    add(kThreeLetter, kThreeLetterCodes);
    add(kFourLetter, kFourLetterCodes);
    add(kFiveLetter, kFiveLetterCodes);
    return index;
}();
// A new mnemonic can trip this even when its row is right; the multiplier in slotOf then has to be
// replaced by one that separates all the names.
static_assert(!kMnemonicIndex.collision, "every mnemonic has a slot of its own");
// If all ones also led to slot 0, a word of eight 0xFF bytes would match the filler key there, and
// the lookup would call a null handler.
static_assert(slotOf(~uint64_t{0}) != slotOf(0), "the two keys of empty slots lie in other slots");
// Both slots therefore keep their fillers: a zero word meets all ones in slot 0, and an all-ones
// word meets 0 in slot 838, so both miss.
static_assert(kMnemonicIndex.slots[slotOf(0)].handler == nullptr &&
                  kMnemonicIndex.slots[slotOf(~uint64_t{0})].handler == nullptr,
              "the slots of the two keys of empty slots hold no mnemonic");

// The first eight bytes of the name work area, as one number.
uint64_t workBytes(const std::array<char, LineState::kSymbolWork>& work) {
    // The copy below takes eight bytes whatever the length of the word, so a smaller area would be
    // read past its end.
    static_assert(LineState::kSymbolWork >= 8);
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t w;
        // Copying avoids the alignment and aliasing rules that a cast of the character pointer
        // would break.
        std::memcpy(&w, work.data(), sizeof w);
        return w;
    } else {
        uint64_t w = 0;
        // Character i goes to bits 8i and up, the layout a little-endian load gives: "ABX"
        // followed by NULs becomes 0x584241. The cast to uint8_t keeps a character above 0x7F from
        // being sign-extended over the higher bytes.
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
    as.cpu.code = &slot->code;
    as.line.flags.lineIsInstruction = true;
    slot->handler(as);
    return true;
}

} // namespace v6809
