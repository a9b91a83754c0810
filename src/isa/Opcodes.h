#pragma once
// The three opcode pages of the 6809 (no prefix, $10 and $11) as data: for
// every documented opcode its mnemonic, addressing mode, length and cycle
// count. The assembler, the simulator and the disassembler all read these
// tables; the checks that keep them true to the opcode map are in Opcodes.cpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace v6809::isa {

enum class Mode : uint8_t {
    None, // no instruction
    Inherent,
    Immediate8,    // one operand byte (also ANDCC, ORCC, CWAI)
    Immediate16,   // two operand bytes, high first
    Direct,        // the low byte of an address in the direct page
    Indexed,       // a postbyte, then the offset bytes the postbyte calls for
    Extended,      // a 16-bit address
    Relative8,     // short branches and BSR
    Relative16,    // LBRA, LBSR and the long conditional branches
    RegisterPair,  // TFR, EXG: a postbyte with two register codes
    RegisterListS, // PSHS, PULS: a postbyte of register bits, bit 6 is U
    RegisterListU, // PSHU, PULU: bit 6 is S
};

// What may add cycles to the base count of an opcode.
enum class CycleExtra : uint8_t {
    None,
    Indexed,       // the postbyte's extra cycles (IndexedForms.h)
    Taken,         // a long conditional branch takes one more cycle when it branches
    PerByte,       // PSH and PUL: one more cycle for each byte moved
    EntireState,   // RTI: nine more when E says the whole state was stacked
    WaitsForEvent, // CWAI and SYNC: the base count is the least; waiting adds the rest
};

// Bytes of operand a mode takes after the opcode (for Indexed: the postbyte alone).
constexpr uint8_t operandBytes(Mode mode) {
    switch (mode) {
    case Mode::None:
    case Mode::Inherent: return 0;
    case Mode::Immediate16:
    case Mode::Extended:
    case Mode::Relative16: return 2;
    default: return 1;
    }
}

// Page prefixes: the second and third page are reached through these bytes.
inline constexpr uint8_t kPage2 = 0x10;
inline constexpr uint8_t kPage3 = 0x11;

struct Opcode {
    uint8_t page;              // 0, kPage2 or kPage3
    uint8_t code;              // the opcode byte after the prefix
    std::string_view mnemonic; // empty: no instruction
    Mode mode;
    uint8_t length; // prefix, opcode and operand bytes; an indexed operand's offset bytes come on top
    uint8_t cycles; // base count; for a long conditional branch the count when not taken
    CycleExtra extra;

    constexpr bool valid() const { return mode != Mode::None; }
};

namespace detail {
using M = Mode;
using X = CycleExtra;

// clang-format off
// Every documented opcode, in the order of the opcode map, page by page.
// One canonical mnemonic an opcode (ASL, not LSL; BCC and BCS, not BHS and BLO;
// CMPX, not CPX): the other spellings are the assembler's aliases.
// page   code  mnemonic  mode              length cycles extra
inline constexpr auto kOpcodeList = std::to_array<Opcode>({
    {0, 0x00, "NEG",   M::Direct,        2,  6, X::None},
    {0, 0x03, "COM",   M::Direct,        2,  6, X::None},
    {0, 0x04, "LSR",   M::Direct,        2,  6, X::None},
    {0, 0x06, "ROR",   M::Direct,        2,  6, X::None},
    {0, 0x07, "ASR",   M::Direct,        2,  6, X::None},
    {0, 0x08, "ASL",   M::Direct,        2,  6, X::None},
    {0, 0x09, "ROL",   M::Direct,        2,  6, X::None},
    {0, 0x0A, "DEC",   M::Direct,        2,  6, X::None},
    {0, 0x0C, "INC",   M::Direct,        2,  6, X::None},
    {0, 0x0D, "TST",   M::Direct,        2,  6, X::None},
    {0, 0x0E, "JMP",   M::Direct,        2,  3, X::None},
    {0, 0x0F, "CLR",   M::Direct,        2,  6, X::None},

    {0, 0x12, "NOP",   M::Inherent,      1,  2, X::None},
    {0, 0x13, "SYNC",  M::Inherent,      1,  4, X::WaitsForEvent},
    {0, 0x16, "LBRA",  M::Relative16,    3,  5, X::None},
    {0, 0x17, "LBSR",  M::Relative16,    3,  9, X::None},
    {0, 0x19, "DAA",   M::Inherent,      1,  2, X::None},
    {0, 0x1A, "ORCC",  M::Immediate8,    2,  3, X::None},
    {0, 0x1C, "ANDCC", M::Immediate8,    2,  3, X::None},
    {0, 0x1D, "SEX",   M::Inherent,      1,  2, X::None},
    {0, 0x1E, "EXG",   M::RegisterPair,  2,  8, X::None},
    {0, 0x1F, "TFR",   M::RegisterPair,  2,  6, X::None},

    {0, 0x20, "BRA",   M::Relative8,     2,  3, X::None},
    {0, 0x21, "BRN",   M::Relative8,     2,  3, X::None},
    {0, 0x22, "BHI",   M::Relative8,     2,  3, X::None},
    {0, 0x23, "BLS",   M::Relative8,     2,  3, X::None},
    {0, 0x24, "BCC",   M::Relative8,     2,  3, X::None},
    {0, 0x25, "BCS",   M::Relative8,     2,  3, X::None},
    {0, 0x26, "BNE",   M::Relative8,     2,  3, X::None},
    {0, 0x27, "BEQ",   M::Relative8,     2,  3, X::None},
    {0, 0x28, "BVC",   M::Relative8,     2,  3, X::None},
    {0, 0x29, "BVS",   M::Relative8,     2,  3, X::None},
    {0, 0x2A, "BPL",   M::Relative8,     2,  3, X::None},
    {0, 0x2B, "BMI",   M::Relative8,     2,  3, X::None},
    {0, 0x2C, "BGE",   M::Relative8,     2,  3, X::None},
    {0, 0x2D, "BLT",   M::Relative8,     2,  3, X::None},
    {0, 0x2E, "BGT",   M::Relative8,     2,  3, X::None},
    {0, 0x2F, "BLE",   M::Relative8,     2,  3, X::None},

    {0, 0x30, "LEAX",  M::Indexed,       2,  4, X::Indexed},
    {0, 0x31, "LEAY",  M::Indexed,       2,  4, X::Indexed},
    {0, 0x32, "LEAS",  M::Indexed,       2,  4, X::Indexed},
    {0, 0x33, "LEAU",  M::Indexed,       2,  4, X::Indexed},
    {0, 0x34, "PSHS",  M::RegisterListS, 2,  5, X::PerByte},
    {0, 0x35, "PULS",  M::RegisterListS, 2,  5, X::PerByte},
    {0, 0x36, "PSHU",  M::RegisterListU, 2,  5, X::PerByte},
    {0, 0x37, "PULU",  M::RegisterListU, 2,  5, X::PerByte},
    {0, 0x39, "RTS",   M::Inherent,      1,  5, X::None},
    {0, 0x3A, "ABX",   M::Inherent,      1,  3, X::None},
    {0, 0x3B, "RTI",   M::Inherent,      1,  6, X::EntireState},
    {0, 0x3C, "CWAI",  M::Immediate8,    2, 20, X::WaitsForEvent},
    {0, 0x3D, "MUL",   M::Inherent,      1, 11, X::None},
    {0, 0x3F, "SWI",   M::Inherent,      1, 19, X::None},

    {0, 0x40, "NEGA",  M::Inherent,      1,  2, X::None},
    {0, 0x43, "COMA",  M::Inherent,      1,  2, X::None},
    {0, 0x44, "LSRA",  M::Inherent,      1,  2, X::None},
    {0, 0x46, "RORA",  M::Inherent,      1,  2, X::None},
    {0, 0x47, "ASRA",  M::Inherent,      1,  2, X::None},
    {0, 0x48, "ASLA",  M::Inherent,      1,  2, X::None},
    {0, 0x49, "ROLA",  M::Inherent,      1,  2, X::None},
    {0, 0x4A, "DECA",  M::Inherent,      1,  2, X::None},
    {0, 0x4C, "INCA",  M::Inherent,      1,  2, X::None},
    {0, 0x4D, "TSTA",  M::Inherent,      1,  2, X::None},
    {0, 0x4F, "CLRA",  M::Inherent,      1,  2, X::None},

    {0, 0x50, "NEGB",  M::Inherent,      1,  2, X::None},
    {0, 0x53, "COMB",  M::Inherent,      1,  2, X::None},
    {0, 0x54, "LSRB",  M::Inherent,      1,  2, X::None},
    {0, 0x56, "RORB",  M::Inherent,      1,  2, X::None},
    {0, 0x57, "ASRB",  M::Inherent,      1,  2, X::None},
    {0, 0x58, "ASLB",  M::Inherent,      1,  2, X::None},
    {0, 0x59, "ROLB",  M::Inherent,      1,  2, X::None},
    {0, 0x5A, "DECB",  M::Inherent,      1,  2, X::None},
    {0, 0x5C, "INCB",  M::Inherent,      1,  2, X::None},
    {0, 0x5D, "TSTB",  M::Inherent,      1,  2, X::None},
    {0, 0x5F, "CLRB",  M::Inherent,      1,  2, X::None},

    {0, 0x60, "NEG",   M::Indexed,       2,  6, X::Indexed},
    {0, 0x63, "COM",   M::Indexed,       2,  6, X::Indexed},
    {0, 0x64, "LSR",   M::Indexed,       2,  6, X::Indexed},
    {0, 0x66, "ROR",   M::Indexed,       2,  6, X::Indexed},
    {0, 0x67, "ASR",   M::Indexed,       2,  6, X::Indexed},
    {0, 0x68, "ASL",   M::Indexed,       2,  6, X::Indexed},
    {0, 0x69, "ROL",   M::Indexed,       2,  6, X::Indexed},
    {0, 0x6A, "DEC",   M::Indexed,       2,  6, X::Indexed},
    {0, 0x6C, "INC",   M::Indexed,       2,  6, X::Indexed},
    {0, 0x6D, "TST",   M::Indexed,       2,  6, X::Indexed},
    {0, 0x6E, "JMP",   M::Indexed,       2,  3, X::Indexed},
    {0, 0x6F, "CLR",   M::Indexed,       2,  6, X::Indexed},

    {0, 0x70, "NEG",   M::Extended,      3,  7, X::None},
    {0, 0x73, "COM",   M::Extended,      3,  7, X::None},
    {0, 0x74, "LSR",   M::Extended,      3,  7, X::None},
    {0, 0x76, "ROR",   M::Extended,      3,  7, X::None},
    {0, 0x77, "ASR",   M::Extended,      3,  7, X::None},
    {0, 0x78, "ASL",   M::Extended,      3,  7, X::None},
    {0, 0x79, "ROL",   M::Extended,      3,  7, X::None},
    {0, 0x7A, "DEC",   M::Extended,      3,  7, X::None},
    {0, 0x7C, "INC",   M::Extended,      3,  7, X::None},
    {0, 0x7D, "TST",   M::Extended,      3,  7, X::None},
    {0, 0x7E, "JMP",   M::Extended,      3,  4, X::None},
    {0, 0x7F, "CLR",   M::Extended,      3,  7, X::None},

    {0, 0x80, "SUBA",  M::Immediate8,    2,  2, X::None},
    {0, 0x81, "CMPA",  M::Immediate8,    2,  2, X::None},
    {0, 0x82, "SBCA",  M::Immediate8,    2,  2, X::None},
    {0, 0x83, "SUBD",  M::Immediate16,   3,  4, X::None},
    {0, 0x84, "ANDA",  M::Immediate8,    2,  2, X::None},
    {0, 0x85, "BITA",  M::Immediate8,    2,  2, X::None},
    {0, 0x86, "LDA",   M::Immediate8,    2,  2, X::None},
    {0, 0x88, "EORA",  M::Immediate8,    2,  2, X::None},
    {0, 0x89, "ADCA",  M::Immediate8,    2,  2, X::None},
    {0, 0x8A, "ORA",   M::Immediate8,    2,  2, X::None},
    {0, 0x8B, "ADDA",  M::Immediate8,    2,  2, X::None},
    {0, 0x8C, "CMPX",  M::Immediate16,   3,  4, X::None},
    {0, 0x8D, "BSR",   M::Relative8,     2,  7, X::None},
    {0, 0x8E, "LDX",   M::Immediate16,   3,  3, X::None},

    {0, 0x90, "SUBA",  M::Direct,        2,  4, X::None},
    {0, 0x91, "CMPA",  M::Direct,        2,  4, X::None},
    {0, 0x92, "SBCA",  M::Direct,        2,  4, X::None},
    {0, 0x93, "SUBD",  M::Direct,        2,  6, X::None},
    {0, 0x94, "ANDA",  M::Direct,        2,  4, X::None},
    {0, 0x95, "BITA",  M::Direct,        2,  4, X::None},
    {0, 0x96, "LDA",   M::Direct,        2,  4, X::None},
    {0, 0x97, "STA",   M::Direct,        2,  4, X::None},
    {0, 0x98, "EORA",  M::Direct,        2,  4, X::None},
    {0, 0x99, "ADCA",  M::Direct,        2,  4, X::None},
    {0, 0x9A, "ORA",   M::Direct,        2,  4, X::None},
    {0, 0x9B, "ADDA",  M::Direct,        2,  4, X::None},
    {0, 0x9C, "CMPX",  M::Direct,        2,  6, X::None},
    {0, 0x9D, "JSR",   M::Direct,        2,  7, X::None},
    {0, 0x9E, "LDX",   M::Direct,        2,  5, X::None},
    {0, 0x9F, "STX",   M::Direct,        2,  5, X::None},

    {0, 0xA0, "SUBA",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xA1, "CMPA",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xA2, "SBCA",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xA3, "SUBD",  M::Indexed,       2,  6, X::Indexed},
    {0, 0xA4, "ANDA",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xA5, "BITA",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xA6, "LDA",   M::Indexed,       2,  4, X::Indexed},
    {0, 0xA7, "STA",   M::Indexed,       2,  4, X::Indexed},
    {0, 0xA8, "EORA",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xA9, "ADCA",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xAA, "ORA",   M::Indexed,       2,  4, X::Indexed},
    {0, 0xAB, "ADDA",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xAC, "CMPX",  M::Indexed,       2,  6, X::Indexed},
    {0, 0xAD, "JSR",   M::Indexed,       2,  7, X::Indexed},
    {0, 0xAE, "LDX",   M::Indexed,       2,  5, X::Indexed},
    {0, 0xAF, "STX",   M::Indexed,       2,  5, X::Indexed},

    {0, 0xB0, "SUBA",  M::Extended,      3,  5, X::None},
    {0, 0xB1, "CMPA",  M::Extended,      3,  5, X::None},
    {0, 0xB2, "SBCA",  M::Extended,      3,  5, X::None},
    {0, 0xB3, "SUBD",  M::Extended,      3,  7, X::None},
    {0, 0xB4, "ANDA",  M::Extended,      3,  5, X::None},
    {0, 0xB5, "BITA",  M::Extended,      3,  5, X::None},
    {0, 0xB6, "LDA",   M::Extended,      3,  5, X::None},
    {0, 0xB7, "STA",   M::Extended,      3,  5, X::None},
    {0, 0xB8, "EORA",  M::Extended,      3,  5, X::None},
    {0, 0xB9, "ADCA",  M::Extended,      3,  5, X::None},
    {0, 0xBA, "ORA",   M::Extended,      3,  5, X::None},
    {0, 0xBB, "ADDA",  M::Extended,      3,  5, X::None},
    {0, 0xBC, "CMPX",  M::Extended,      3,  7, X::None},
    {0, 0xBD, "JSR",   M::Extended,      3,  8, X::None},
    {0, 0xBE, "LDX",   M::Extended,      3,  6, X::None},
    {0, 0xBF, "STX",   M::Extended,      3,  6, X::None},

    {0, 0xC0, "SUBB",  M::Immediate8,    2,  2, X::None},
    {0, 0xC1, "CMPB",  M::Immediate8,    2,  2, X::None},
    {0, 0xC2, "SBCB",  M::Immediate8,    2,  2, X::None},
    {0, 0xC3, "ADDD",  M::Immediate16,   3,  4, X::None},
    {0, 0xC4, "ANDB",  M::Immediate8,    2,  2, X::None},
    {0, 0xC5, "BITB",  M::Immediate8,    2,  2, X::None},
    {0, 0xC6, "LDB",   M::Immediate8,    2,  2, X::None},
    {0, 0xC8, "EORB",  M::Immediate8,    2,  2, X::None},
    {0, 0xC9, "ADCB",  M::Immediate8,    2,  2, X::None},
    {0, 0xCA, "ORB",   M::Immediate8,    2,  2, X::None},
    {0, 0xCB, "ADDB",  M::Immediate8,    2,  2, X::None},
    {0, 0xCC, "LDD",   M::Immediate16,   3,  3, X::None},
    {0, 0xCE, "LDU",   M::Immediate16,   3,  3, X::None},

    {0, 0xD0, "SUBB",  M::Direct,        2,  4, X::None},
    {0, 0xD1, "CMPB",  M::Direct,        2,  4, X::None},
    {0, 0xD2, "SBCB",  M::Direct,        2,  4, X::None},
    {0, 0xD3, "ADDD",  M::Direct,        2,  6, X::None},
    {0, 0xD4, "ANDB",  M::Direct,        2,  4, X::None},
    {0, 0xD5, "BITB",  M::Direct,        2,  4, X::None},
    {0, 0xD6, "LDB",   M::Direct,        2,  4, X::None},
    {0, 0xD7, "STB",   M::Direct,        2,  4, X::None},
    {0, 0xD8, "EORB",  M::Direct,        2,  4, X::None},
    {0, 0xD9, "ADCB",  M::Direct,        2,  4, X::None},
    {0, 0xDA, "ORB",   M::Direct,        2,  4, X::None},
    {0, 0xDB, "ADDB",  M::Direct,        2,  4, X::None},
    {0, 0xDC, "LDD",   M::Direct,        2,  5, X::None},
    {0, 0xDD, "STD",   M::Direct,        2,  5, X::None},
    {0, 0xDE, "LDU",   M::Direct,        2,  5, X::None},
    {0, 0xDF, "STU",   M::Direct,        2,  5, X::None},

    {0, 0xE0, "SUBB",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xE1, "CMPB",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xE2, "SBCB",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xE3, "ADDD",  M::Indexed,       2,  6, X::Indexed},
    {0, 0xE4, "ANDB",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xE5, "BITB",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xE6, "LDB",   M::Indexed,       2,  4, X::Indexed},
    {0, 0xE7, "STB",   M::Indexed,       2,  4, X::Indexed},
    {0, 0xE8, "EORB",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xE9, "ADCB",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xEA, "ORB",   M::Indexed,       2,  4, X::Indexed},
    {0, 0xEB, "ADDB",  M::Indexed,       2,  4, X::Indexed},
    {0, 0xEC, "LDD",   M::Indexed,       2,  5, X::Indexed},
    {0, 0xED, "STD",   M::Indexed,       2,  5, X::Indexed},
    {0, 0xEE, "LDU",   M::Indexed,       2,  5, X::Indexed},
    {0, 0xEF, "STU",   M::Indexed,       2,  5, X::Indexed},

    {0, 0xF0, "SUBB",  M::Extended,      3,  5, X::None},
    {0, 0xF1, "CMPB",  M::Extended,      3,  5, X::None},
    {0, 0xF2, "SBCB",  M::Extended,      3,  5, X::None},
    {0, 0xF3, "ADDD",  M::Extended,      3,  7, X::None},
    {0, 0xF4, "ANDB",  M::Extended,      3,  5, X::None},
    {0, 0xF5, "BITB",  M::Extended,      3,  5, X::None},
    {0, 0xF6, "LDB",   M::Extended,      3,  5, X::None},
    {0, 0xF7, "STB",   M::Extended,      3,  5, X::None},
    {0, 0xF8, "EORB",  M::Extended,      3,  5, X::None},
    {0, 0xF9, "ADCB",  M::Extended,      3,  5, X::None},
    {0, 0xFA, "ORB",   M::Extended,      3,  5, X::None},
    {0, 0xFB, "ADDB",  M::Extended,      3,  5, X::None},
    {0, 0xFC, "LDD",   M::Extended,      3,  6, X::None},
    {0, 0xFD, "STD",   M::Extended,      3,  6, X::None},
    {0, 0xFE, "LDU",   M::Extended,      3,  6, X::None},
    {0, 0xFF, "STU",   M::Extended,      3,  6, X::None},

    // Page 2 ($10)
    {kPage2, 0x21, "LBRN", M::Relative16,  4,  5, X::None},
    {kPage2, 0x22, "LBHI", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x23, "LBLS", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x24, "LBCC", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x25, "LBCS", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x26, "LBNE", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x27, "LBEQ", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x28, "LBVC", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x29, "LBVS", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x2A, "LBPL", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x2B, "LBMI", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x2C, "LBGE", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x2D, "LBLT", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x2E, "LBGT", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x2F, "LBLE", M::Relative16,  4,  5, X::Taken},
    {kPage2, 0x3F, "SWI2", M::Inherent,    2, 20, X::None},
    {kPage2, 0x83, "CMPD", M::Immediate16, 4,  5, X::None},
    {kPage2, 0x8C, "CMPY", M::Immediate16, 4,  5, X::None},
    {kPage2, 0x8E, "LDY",  M::Immediate16, 4,  4, X::None},
    {kPage2, 0x93, "CMPD", M::Direct,      3,  7, X::None},
    {kPage2, 0x9C, "CMPY", M::Direct,      3,  7, X::None},
    {kPage2, 0x9E, "LDY",  M::Direct,      3,  6, X::None},
    {kPage2, 0x9F, "STY",  M::Direct,      3,  6, X::None},
    {kPage2, 0xA3, "CMPD", M::Indexed,     3,  7, X::Indexed},
    {kPage2, 0xAC, "CMPY", M::Indexed,     3,  7, X::Indexed},
    {kPage2, 0xAE, "LDY",  M::Indexed,     3,  6, X::Indexed},
    {kPage2, 0xAF, "STY",  M::Indexed,     3,  6, X::Indexed},
    {kPage2, 0xB3, "CMPD", M::Extended,    4,  8, X::None},
    {kPage2, 0xBC, "CMPY", M::Extended,    4,  8, X::None},
    {kPage2, 0xBE, "LDY",  M::Extended,    4,  7, X::None},
    {kPage2, 0xBF, "STY",  M::Extended,    4,  7, X::None},
    {kPage2, 0xCE, "LDS",  M::Immediate16, 4,  4, X::None},
    {kPage2, 0xDE, "LDS",  M::Direct,      3,  6, X::None},
    {kPage2, 0xDF, "STS",  M::Direct,      3,  6, X::None},
    {kPage2, 0xEE, "LDS",  M::Indexed,     3,  6, X::Indexed},
    {kPage2, 0xEF, "STS",  M::Indexed,     3,  6, X::Indexed},
    {kPage2, 0xFE, "LDS",  M::Extended,    4,  7, X::None},
    {kPage2, 0xFF, "STS",  M::Extended,    4,  7, X::None},

    // Page 3 ($11)
    {kPage3, 0x3F, "SWI3", M::Inherent,    2, 20, X::None},
    {kPage3, 0x83, "CMPU", M::Immediate16, 4,  5, X::None},
    {kPage3, 0x8C, "CMPS", M::Immediate16, 4,  5, X::None},
    {kPage3, 0x93, "CMPU", M::Direct,      3,  7, X::None},
    {kPage3, 0x9C, "CMPS", M::Direct,      3,  7, X::None},
    {kPage3, 0xA3, "CMPU", M::Indexed,     3,  7, X::Indexed},
    {kPage3, 0xAC, "CMPS", M::Indexed,     3,  7, X::Indexed},
    {kPage3, 0xB3, "CMPU", M::Extended,    4,  8, X::None},
    {kPage3, 0xBC, "CMPS", M::Extended,    4,  8, X::None},
});
// clang-format on
} // namespace detail

using detail::kOpcodeList;

using Page = std::array<Opcode, 256>;

// One page of 256 opcodes, the undocumented ones without a mnemonic.
constexpr Page buildPage(uint8_t page) {
    Page table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = {page, static_cast<uint8_t>(i), "", Mode::None, 0, 0, CycleExtra::None};
    for (const Opcode& op : kOpcodeList)
        if (op.page == page) table[op.code] = op;
    return table;
}

inline constexpr Page kPage0 = buildPage(0);
inline constexpr Page kPage10 = buildPage(kPage2);
inline constexpr Page kPage11 = buildPage(kPage3);

// The entry of `code` on the page its prefix (0, $10 or $11) selects.
constexpr const Opcode& opcodeAt(uint8_t page, uint8_t code) {
    return page == kPage2 ? kPage10[code] : page == kPage3 ? kPage11[code] : kPage0[code];
}

// How many opcodes a mnemonic has in a mode: exactly one for every pair the
// instruction set has, so that an assembler can find its opcode by searching.
constexpr int countOpcodes(std::string_view mnemonic, Mode mode) {
    int n = 0;
    for (const Opcode& op : kOpcodeList) n += op.mnemonic == mnemonic && op.mode == mode;
    return n;
}

// The index in kOpcodeList of a mnemonic in a mode, or -1. Immediate8 and
// Immediate16 are one immediate mode to the assembler: ask for either, the
// entry says which. (An index, not a pointer, so that a static_assert can
// test it in every build.)
constexpr int opcodeIndex(std::string_view mnemonic, Mode mode) {
    const bool immediate = mode == Mode::Immediate8 || mode == Mode::Immediate16;
    for (size_t i = 0; i < kOpcodeList.size(); ++i) {
        const Opcode& op = kOpcodeList[i];
        if (op.mnemonic != mnemonic) continue;
        if (op.mode == mode || (immediate && (op.mode == Mode::Immediate8 || op.mode == Mode::Immediate16)))
            return static_cast<int>(i);
    }
    return -1;
}

// The entry of a mnemonic in a mode, or nullptr.
inline const Opcode* findOpcode(std::string_view mnemonic, Mode mode) {
    int i = opcodeIndex(mnemonic, mode);
    return i < 0 ? nullptr : &kOpcodeList[static_cast<size_t>(i)];
}

// The width of an immediate operand in bits: 8, 16, or 0 when the mode takes none.
constexpr int immediateBits(Mode mode) {
    return mode == Mode::Immediate8 ? 8 : mode == Mode::Immediate16 ? 16 : 0;
}

} // namespace v6809::isa
