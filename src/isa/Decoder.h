#pragma once
// Bytes at an address to one instruction, through the opcode pages and the
// postbyte forms: what the disassembler prints, what a trace shows, and how
// the simulator names the bytes it cannot execute.
#include "isa/Cycles.h"
#include "isa/IndexedForms.h"
#include "isa/Opcodes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace v6809::isa {

enum class DecodeStatus : uint8_t {
    Ok,
    Undefined, // an opcode, postbyte or TFR/EXG register code the datasheet does not define
    Truncated, // the bytes end inside the instruction
};

struct Instruction {
    uint16_t address = 0;
    DecodeStatus status = DecodeStatus::Truncated;
    const Opcode* op = nullptr; // the opcode's entry; for Undefined, the undefined one (no mnemonic)
    // The whole instruction, prefix to last offset byte; for Undefined the
    // bytes up to the one that is undefined; for Truncated the bytes there were.
    uint8_t length = 0;
    std::array<uint8_t, 5> bytes{};
    uint8_t postbyte = 0;                 // indexed, TFR/EXG and PSH/PUL operands
    const IndexedForm* indexed = nullptr; // the postbyte's form, for Indexed
    // Immediate value, direct low byte, extended address, branch displacement,
    // indexed offset (5 and 8 bits sign-extended) or extended-indirect address.
    uint16_t operand = 0;
    CycleCount cycles;

    bool ok() const { return status == DecodeStatus::Ok; }
    // A branch's target, or the address an n,PCR operand names.
    uint16_t target() const { return static_cast<uint16_t>(address + length + operand); }
};

// Decodes the instruction at the start of `bytes` (`available` of them), which
// lies at `address`. Never reads past `available`.
Instruction decode(const uint8_t* bytes, size_t available, uint16_t address);

} // namespace v6809::isa
