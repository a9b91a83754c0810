#include "core/Assembler.h"
#include "cpu6809/Cpu.h"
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

// clang-format off
// Grouped by first letter, A to Y, each group closed.
// name  registerCode
constexpr auto kRegisters = std::to_array<RegisterEntry>({
    {"A", reg::A}, end(),
    {"B", reg::B}, end(),
    {"CC", reg::CC}, {"CCR", reg::CC}, end(),
    {"D", reg::D}, {"DP", reg::DP}, end(),
    end(), end(), end(), end(), end(), end(), end(), end(), end(), end(), end(), // E to O
    {"PC", reg::PC}, {"PCR", reg::PC}, end(),
    end(), end(), // Q, R
    {"S", reg::S}, end(),
    end(), // T
    {"U", reg::U}, end(),
    end(), end(), // V, W
    {"X", reg::X}, end(),
    {"Y", reg::Y}, end(),
});
// clang-format on

static_assert(lettersGrouped(kRegisters, 25, 1, 3), "one closed group per letter A to Y");
constexpr auto kRegisterIndex = letterIndex<25>(kRegisters);

constexpr std::array<bool, 256> kRegisterDelimiter = [] {
    std::array<bool, 256> delimiter{};
    for (char c : {'\t', '\n', ' ', ',', '+', '-', ';', ']'}) delimiter[static_cast<uint8_t>(c)] = true;
    return delimiter;
}();

bool isRegisterDelimiter(char c) { return kRegisterDelimiter[static_cast<uint8_t>(c)]; }

// The second letters of the names longer than one letter: a word whose second
// character is none of them, nor a delimiter, names no register.
constexpr std::array<bool, 256> kSecondLetter = [] {
    std::array<bool, 256> second{};
    for (const RegisterEntry& e : kRegisters)
        if (e.name.size() >= 2) second[static_cast<uint8_t>(e.name[1])] = true;
    return second;
}();

} // namespace

bool lookupRegister(Assembler& as) {
    LineState& line = as.line;
    int p = line.scanPtr;
    char first = static_cast<char>(line.at(p) & ~0x20);
    if (first < 'A' || first > 'Y') return false;
    char second = line.at(p + 1);
    if (!isRegisterDelimiter(second) && !kSecondLetter[static_cast<uint8_t>(second & ~0x20)]) return false;
    // The scan moves on only when a register is found.
    char name[3] = {0, 0, 0};
    int n = 0;
    for (char c = line.at(p); !isRegisterDelimiter(c); c = line.at(++p)) {
        if (n == 3) return false;
        name[n++] = static_cast<char>(c & ~0x20);
    }
    // All three positions count, so C does not match CC.
    const RegisterEntry* r =
        findInGroup(kRegisters, kRegisterIndex, std::string_view(name, static_cast<size_t>(n)));
    if (r == nullptr) return false;
    line.scanPtr = p;
    as.cpu.registerCode = r->registerCode;
    return true;
}

} // namespace v6809
