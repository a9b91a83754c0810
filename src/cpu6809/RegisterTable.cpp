#include "cpu6809/Cpu.h"
#include "driver/Assembler.h"

#include <array>
#include <string_view>

namespace v6809 {

namespace {

struct RegisterEntry {
    std::string_view name; // empty: closes a letter group
    uint8_t registerCode;
};

constexpr RegisterEntry end() { return {"", 0}; }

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

constexpr std::array<int, 25> registerIndex() {
    std::array<int, 25> index{};
    size_t group = 0;
    for (size_t i = 0; i + 1 < kRegisters.size() && group + 1 < index.size(); ++i)
        if (kRegisters[i].name.empty()) index[++group] = static_cast<int>(i + 1);
    return index;
}

constexpr bool registerGroupsWellFormed() {
    int closed = 0;
    for (const RegisterEntry& e : kRegisters) {
        if (e.name.empty()) {
            ++closed;
        } else if (e.name[0] != 'A' + closed || e.name.size() > 3) {
            return false;
        }
    }
    return closed == 25;
}
static_assert(registerGroupsWellFormed(), "one closed group per letter A to Y");

constexpr auto kRegisterIndex = registerIndex();

bool isRegisterDelimiter(char c) {
    return c == '\t' || c == '\n' || c == ' ' || c == ',' || c == '+' || c == '-' || c == ';' || c == ']';
}

} // namespace

bool lookupRegister(Assembler& as) {
    LineState& line = as.line;
    char first = static_cast<char>(line.cur() & ~0x20);
    if (first < 'A' || first > 'Y') return false;
    int start = line.scanPtr;
    char name[3] = {0, 0, 0};
    int n = 0;
    while (!isRegisterDelimiter(line.cur())) {
        if (n == 3) {
            line.scanPtr = start;
            return false;
        }
        name[n++] = static_cast<char>(line.cur() & ~0x20);
        ++line.scanPtr;
    }
    std::string_view word(name, static_cast<size_t>(n));
    for (size_t i = static_cast<size_t>(kRegisterIndex[static_cast<size_t>(first - 'A')]);
         !kRegisters[i].name.empty(); ++i) {
        if (kRegisters[i].name == word) {
            as.cpu.registerCode = kRegisters[i].registerCode;
            return true;
        }
    }
    line.scanPtr = start;
    return false;
}

} // namespace v6809
