#pragma once
// The registers of the 6809: the codes of the TFR/EXG postbyte, the bits of
// the PSH/PUL postbyte in stacking order, and the register names operands use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace v6809::isa {

enum class Register : uint8_t { D, X, Y, U, S, PC, A, B, CC, DP, None };

struct RegisterInfo {
    Register reg;
    std::string_view name;
    uint8_t transferCode; // its half of a TFR/EXG postbyte
    uint8_t bits;         // 8 or 16
};

// clang-format off
// In the order of Register.
// register      name  code bits
inline constexpr auto kRegisterInfo = std::to_array<RegisterInfo>({
    {Register::D,  "D",  0x0, 16},
    {Register::X,  "X",  0x1, 16},
    {Register::Y,  "Y",  0x2, 16},
    {Register::U,  "U",  0x3, 16},
    {Register::S,  "S",  0x4, 16},
    {Register::PC, "PC", 0x5, 16},
    {Register::A,  "A",  0x8, 8},
    {Register::B,  "B",  0x9, 8},
    {Register::CC, "CC", 0xA, 8},
    {Register::DP, "DP", 0xB, 8},
});
// clang-format on

constexpr const RegisterInfo& registerInfo(Register r) { return kRegisterInfo[static_cast<size_t>(r)]; }

// The register a 4-bit TFR/EXG code names; Register::None for 6, 7 and C to F,
// which the datasheet leaves undefined.
inline constexpr std::array<Register, 16> kTransferRegister = [] {
    std::array<Register, 16> regs{};
    regs.fill(Register::None);
    for (const RegisterInfo& r : kRegisterInfo) regs[r.transferCode] = r.reg;
    return regs;
}();

// The source (high four bits) and destination (low four bits) of a TFR/EXG postbyte.
constexpr Register transferSource(uint8_t postbyte) { return kTransferRegister[postbyte >> 4]; }
constexpr Register transferDestination(uint8_t postbyte) { return kTransferRegister[postbyte & 0x0F]; }

// The PSH/PUL postbyte, by bit: a push stores from bit 7 down to bit 0 (so
// that CC ends at the lowest address), a pull loads from bit 0 up. Bit 6 is the
// other stack pointer: U for PSHS and PULS, S for PSHU and PULU.
inline constexpr std::array<Register, 8> kStackBits = {
    Register::CC, Register::A, Register::B, Register::DP, Register::X, Register::Y, Register::U, Register::PC,
};
inline constexpr unsigned kOtherStackBit = 6;

constexpr Register stackRegister(unsigned bit, bool userStack) {
    return bit == kOtherStackBit ? (userStack ? Register::S : Register::U) : kStackBits[bit];
}

// Bytes a PSH or PUL postbyte moves: one a cycle on top of the base count.
inline constexpr std::array<uint8_t, 256> kStackedBytes = [] {
    std::array<uint8_t, 256> bytes{};
    for (size_t mask = 0; mask < bytes.size(); ++mask)
        for (unsigned bit = 0; bit < 8; ++bit)
            if (mask & (1u << bit))
                bytes[mask] += static_cast<uint8_t>(registerInfo(kStackBits[bit]).bits / 8);
    return bytes;
}();

// The register names of the assembler's operands with its register codes:
// X, Y, U and S carry the register-select bits of the indexed postbyte, PC
// (and PCR) a code ORed harmlessly into the PC-relative postbytes.
struct RegisterName {
    std::string_view name;
    uint8_t code;
    Register reg;
};

// clang-format off
// name   code  register
inline constexpr auto kRegisterNames = std::to_array<RegisterName>({
    {"A",   0x81, Register::A},
    {"B",   0x82, Register::B},
    {"CC",  0x84, Register::CC},
    {"CCR", 0x84, Register::CC},
    {"D",   0x83, Register::D},
    {"DP",  0x85, Register::DP},
    {"PC",  0x80, Register::PC},
    {"PCR", 0x80, Register::PC},
    {"S",   0x60, Register::S},
    {"U",   0x40, Register::U},
    {"X",   0x00, Register::X},
    {"Y",   0x20, Register::Y},
});
// clang-format on

// The index register of a postbyte's register field, 0 to 3.
inline constexpr std::array<Register, 4> kIndexRegisters = {Register::X, Register::Y, Register::U,
                                                            Register::S};

} // namespace v6809::isa
