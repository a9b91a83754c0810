#include "core/Assembler.h"
#include "cpu6809/Cpu.h"
#include "source/CharClass.h"
#include "source/LetterGroups.h"

#include <array>
#include <string_view>

namespace v6809 {

namespace {

struct RegisterEntry {
    std::string_view name; // empty: closes a letter group
    uint8_t registerCode;
};

constexpr RegisterEntry end() { return {"", 0}; }

// The instruction set's register names (isa/Registers.h), grouped by first
// letter, A to Y, each group closed.
constexpr auto kRegisters = [] {
    std::array<RegisterEntry, isa::kRegisterNames.size() + 25> table{};
    size_t n = 0;
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
        for (const isa::RegisterName& r : isa::kRegisterNames)
            if (r.name[0] == letter) table[n++] = {r.name, r.code};
        table[n++] = end();
    }
    return table;
}();

static_assert(lettersGrouped(kRegisters, 25, 1, 3), "one closed group per letter A to Y");
constexpr auto kRegisterIndex = letterIndex<25>(kRegisters);

constexpr CharSet kRegisterDelimiter = kListDelimiter | CharSet::of("+-]");

bool isRegisterDelimiter(char c) { return kRegisterDelimiter.has(c); }

// The second letters of the names longer than one letter: a word whose second
// character is none of them, nor a delimiter, names no register.
constexpr std::array<bool, 256> kSecondLetter = [] {
    std::array<bool, 256> second{};
    for (const RegisterEntry& e : kRegisters)
        if (e.name.size() >= 2) second[static_cast<uint8_t>(e.name[1])] = true;
    return second;
}();

// Every name packed a character a byte with its length in the top byte, in
// table order: a name read from the line is compared with one number.
constexpr uint32_t packName(std::string_view name) {
    uint32_t key = static_cast<uint32_t>(name.size()) << 24;
    for (size_t i = 0; i < name.size(); ++i)
        key |= static_cast<uint32_t>(static_cast<uint8_t>(name[i])) << (8 * i);
    return key;
}
constexpr auto kRegisterKeys = [] {
    std::array<uint32_t, kRegisters.size()> keys{};
    for (size_t i = 0; i < kRegisters.size(); ++i) keys[i] = packName(kRegisters[i].name);
    return keys;
}();
static_assert(kRegisters.size() < 256 && kRegisterIndex.size() == 25);

// The register a letter names alone, by letter A to Y; 0xFF for none.
constexpr uint8_t kNoRegister = 0xFF;
constexpr auto kOneLetter = [] {
    std::array<uint8_t, 25> code{};
    code.fill(kNoRegister);
    for (const RegisterEntry& e : kRegisters)
        if (e.name.size() == 1) code[static_cast<size_t>(e.name[0] - 'A')] = e.registerCode;
    return code;
}();
static_assert(kOneLetter['X' - 'A'] == reg::X && kOneLetter['C' - 'A'] == kNoRegister);

} // namespace

bool lookupRegister(Assembler& as) {
    LineState& line = as.line;
    int p = line.scanPtr;
    char first = static_cast<char>(line.at(p) & ~0x20);
    if (first < 'A' || first > 'Y') return false;
    char second = line.at(p + 1);
    if (isRegisterDelimiter(second)) {
        // The commonest case, a name of one letter, with one table read.
        uint8_t code = kOneLetter[static_cast<size_t>(first - 'A')];
        if (code == kNoRegister) return false;
        line.scanPtr = p + 1;
        as.cpu.registerCode = code;
        return true;
    }
    if (!kSecondLetter[static_cast<uint8_t>(second & ~0x20)]) return false;
    // The scan moves on only when a register is found. The name, at most three
    // characters before a delimiter, is packed as the table's names are.
    uint32_t key = 0;
    int n = 0;
    for (char c = first; !isRegisterDelimiter(c); c = line.at(p + n)) {
        if (n == 3) return false;
        key |= static_cast<uint32_t>(static_cast<uint8_t>(c & ~0x20)) << (8 * n);
        ++n;
    }
    key |= static_cast<uint32_t>(n) << 24;
    // All three positions count, so C does not match CC.
    for (size_t i = static_cast<size_t>(kRegisterIndex[static_cast<size_t>(first - 'A')]);
         !kRegisters[i].name.empty(); ++i) {
        if (kRegisterKeys[i] != key) continue;
        line.scanPtr = p + n;
        as.cpu.registerCode = kRegisters[i].registerCode;
        return true;
    }
    return false;
}

} // namespace v6809
