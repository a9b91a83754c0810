#pragma once
// Source lines for every opcode and every indexed postbyte form of the 6809,
// with what each one is, worked out by hand from the opcode map: the
// decoder and the disassembler tests share them.
#include "isa/IndexedForms.h"
#include "isa/Opcodes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace v6809::test {

using isa::IndexKind;
using isa::Mode;

// An operand of a source line, the mode it gives, and the instruction's
// length in bytes with the prefix (when the group's opcodes have one).
struct Form {
    const char* operand;
    Mode mode;
    unsigned length;
};

// Mnemonics that take the same forms.
struct Group {
    std::vector<const char*> mnemonics;
    std::vector<Form> forms;
};

inline const std::vector<Form> kByteModes = {{"#$12", Mode::Immediate8, 2},
                                             {"<$12", Mode::Direct, 2},
                                             {",X", Mode::Indexed, 2},
                                             {">$1234", Mode::Extended, 3}};
inline const std::vector<Form> kWordModes = {{"#$1234", Mode::Immediate16, 3},
                                             {"<$12", Mode::Direct, 2},
                                             {",X", Mode::Indexed, 2},
                                             {">$1234", Mode::Extended, 3}};
inline const std::vector<Form> kPrefixedWordModes = {{"#$1234", Mode::Immediate16, 4},
                                                     {"<$12", Mode::Direct, 3},
                                                     {",X", Mode::Indexed, 3},
                                                     {">$1234", Mode::Extended, 4}};
inline const std::vector<Form> kMemoryModes = {
    {"<$12", Mode::Direct, 2}, {",X", Mode::Indexed, 2}, {">$1234", Mode::Extended, 3}};
inline const std::vector<Form> kPrefixedMemoryModes = {
    {"<$12", Mode::Direct, 3}, {",X", Mode::Indexed, 3}, {">$1234", Mode::Extended, 4}};

// The whole instruction set, 268 opcodes, in the canonical spellings.
inline const std::vector<Group> kAllOpcodes = {
    {{"ABX",  "DAA",  "MUL",  "NOP",  "RTI",  "RTS",  "SEX",  "SWI",  "SYNC", "ASLA", "ASLB",
      "ASRA", "ASRB", "CLRA", "CLRB", "COMA", "COMB", "DECA", "DECB", "INCA", "INCB", "LSRA",
      "LSRB", "NEGA", "NEGB", "ROLA", "ROLB", "RORA", "RORB", "TSTA", "TSTB"},
     {{"", Mode::Inherent, 1}}},
    {{"SWI2", "SWI3"}, {{"", Mode::Inherent, 2}}},
    {{"NEG", "COM", "LSR", "ROR", "ASR", "ASL", "ROL", "DEC", "INC", "TST", "JMP", "CLR"}, kMemoryModes},
    {{"SUBA", "CMPA", "SBCA", "ANDA", "BITA", "LDA", "EORA", "ADCA", "ORA", "ADDA",
      "SUBB", "CMPB", "SBCB", "ANDB", "BITB", "LDB", "EORB", "ADCB", "ORB", "ADDB"},
     kByteModes},
    {{"STA", "STB", "STD", "STX", "STU", "JSR"}, kMemoryModes},
    {{"SUBD", "ADDD", "CMPX", "LDD", "LDX", "LDU"}, kWordModes},
    {{"CMPD", "CMPY", "LDY", "LDS", "CMPU", "CMPS"}, kPrefixedWordModes},
    {{"STY", "STS"}, kPrefixedMemoryModes},
    {{"ANDCC", "ORCC", "CWAI"}, {{"#$12", Mode::Immediate8, 2}}},
    {{"BRA", "BRN", "BHI", "BLS", "BCC", "BCS", "BNE", "BEQ", "BVC", "BVS", "BPL", "BMI", "BGE", "BLT", "BGT",
      "BLE", "BSR"},
     {{"*", Mode::Relative8, 2}}},
    {{"LBRA", "LBSR"}, {{"*", Mode::Relative16, 3}}},
    {{"LBRN", "LBHI", "LBLS", "LBCC", "LBCS", "LBNE", "LBEQ", "LBVC", "LBVS", "LBPL", "LBMI", "LBGE", "LBLT",
      "LBGT", "LBLE"},
     {{"*", Mode::Relative16, 4}}},
    {{"LEAX", "LEAY", "LEAS", "LEAU"}, {{",X", Mode::Indexed, 2}}},
    {{"PSHS", "PULS"}, {{"A,B", Mode::RegisterListS, 2}}},
    {{"PSHU", "PULU"}, {{"A,B", Mode::RegisterListU, 2}}},
    {{"EXG", "TFR"}, {{"A,B", Mode::RegisterPair, 2}}},
};

// An indexed operand, what its postbyte means, and the offset the decoder reads.
struct PostbyteCase {
    std::string operand; // with R for the register
    IndexKind kind;
    bool indirect;
    uint16_t offset;
    unsigned length; // of LDA with this operand
};

inline const std::vector<PostbyteCase> kRegisterForms = {
    {"0,R", IndexKind::Offset5, false, 0x0000, 2},    {"-16,R", IndexKind::Offset5, false, 0xFFF0, 2},
    {"15,R", IndexKind::Offset5, false, 0x000F, 2},   {",R+", IndexKind::Increment1, false, 0, 2},
    {",R++", IndexKind::Increment2, false, 0, 2},     {",-R", IndexKind::Decrement1, false, 0, 2},
    {",--R", IndexKind::Decrement2, false, 0, 2},     {",R", IndexKind::NoOffset, false, 0, 2},
    {"B,R", IndexKind::AccumulatorB, false, 0, 2},    {"A,R", IndexKind::AccumulatorA, false, 0, 2},
    {"D,R", IndexKind::AccumulatorD, false, 0, 2},    {"<-128,R", IndexKind::Offset8, false, 0xFF80, 3},
    {"<127,R", IndexKind::Offset8, false, 0x007F, 3}, {">$1234,R", IndexKind::Offset16, false, 0x1234, 4},
    {"[,R++]", IndexKind::Increment2, true, 0, 2},    {"[,--R]", IndexKind::Decrement2, true, 0, 2},
    {"[,R]", IndexKind::NoOffset, true, 0, 2},        {"[B,R]", IndexKind::AccumulatorB, true, 0, 2},
    {"[A,R]", IndexKind::AccumulatorA, true, 0, 2},   {"[D,R]", IndexKind::AccumulatorD, true, 0, 2},
    {"[<-1,R]", IndexKind::Offset8, true, 0xFFFF, 3}, {"[>$1234,R]", IndexKind::Offset16, true, 0x1234, 4},
};

// An absolute operand of n,PCR is the displacement itself.
inline const std::vector<PostbyteCase> kOtherForms = {
    {"<$12,PCR", IndexKind::Pcr8, false, 0x0012, 3},
    {"<-2,PCR", IndexKind::Pcr8, false, 0xFFFE, 3},
    {">$1234,PCR", IndexKind::Pcr16, false, 0x1234, 4},
    {"[<$12,PCR]", IndexKind::Pcr8, true, 0x0012, 3},
    {"[>$1234,PCR]", IndexKind::Pcr16, true, 0x1234, 4},
    {"[$1234]", IndexKind::ExtendedIndirect, true, 0x1234, 4},
};

// The source of every opcode in the forms of kAllOpcodes, one a line, from $1000.
inline std::string allOpcodesSource() {
    std::string source = " ORG $1000\n";
    for (const Group& g : kAllOpcodes)
        for (const char* mnemonic : g.mnemonics)
            for (const Form& f : g.forms) source += std::string(" ") + mnemonic + " " + f.operand + "\n";
    return source;
}

// An operand of kRegisterForms for one register.
inline std::string withRegister(const std::string& operand, const char* reg) {
    std::string text = operand;
    text.replace(text.find('R'), 1, reg);
    return text;
}

} // namespace v6809::test
