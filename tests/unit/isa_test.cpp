// The instruction set tables and the decoder: every opcode and every indexed
// postbyte form that the assembler writes decodes to the instruction of the
// source line, with the length worked out by hand from the opcode map.
#include "InstructionForms.h"
#include "SimSupport.h"
#include "isa/Cycles.h"
#include "isa/Decoder.h"
#include "isa/IndexedForms.h"
#include "isa/Opcodes.h"
#include "isa/Registers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace v6809;
using namespace v6809::test;

namespace {

struct Expected {
    std::string line;
    std::string mnemonic;
    Mode mode;
    unsigned length;
};

TEST(InstructionSet, EveryOpcodeTheAssemblerWritesDecodesToItsLine) {
    std::string source = " ORG $1000\n";
    std::vector<Expected> expected;
    for (const Group& g : kAllOpcodes)
        for (const char* mnemonic : g.mnemonics)
            for (const Form& f : g.forms) {
                std::string line = std::string(" ") + mnemonic + " " + f.operand;
                source += line + "\n";
                expected.push_back({line, mnemonic, f.mode, f.length});
            }
    std::vector<uint8_t> image = assembleImage(source);
    ASSERT_FALSE(image.empty());
    std::set<unsigned> opcodes;
    size_t pos = 0;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.line);
        ASSERT_LT(pos, image.size());
        isa::Instruction in =
            isa::decode(image.data() + pos, image.size() - pos, static_cast<uint16_t>(0x1000 + pos));
        ASSERT_TRUE(in.ok());
        EXPECT_EQ(in.op->mnemonic, e.mnemonic);
        EXPECT_EQ(in.op->mode, e.mode);
        EXPECT_EQ(in.length, e.length);
        opcodes.insert(unsigned{in.op->page} << 8 | in.op->code);
        pos += in.length;
    }
    EXPECT_EQ(pos, image.size());
    EXPECT_EQ(opcodes.size(), 268u) << "every documented opcode once";
}

// The assembler's other spellings name the same opcodes.
TEST(InstructionSet, AliasesDecodeToTheCanonicalMnemonic) {
    struct Case {
        const char* line;
        const char* mnemonic;
    };
    const std::vector<Case> cases = {
        {" LSL <$12", "ASL"}, {" LSLA", "ASLA"},   {" LSLB", "ASLB"},   {" BHS *", "BCC"},
        {" BLO *", "BCS"},    {" LBHS *", "LBCC"}, {" LBLO *", "LBCS"}, {" CPX #1", "CMPX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<uint8_t> image = assembleImage(std::string(" ORG $1000\n") + c.line + "\n");
        ASSERT_FALSE(image.empty());
        isa::Instruction in = isa::decode(image.data(), image.size(), 0x1000);
        ASSERT_TRUE(in.ok());
        EXPECT_EQ(in.op->mnemonic, c.mnemonic);
        EXPECT_EQ(in.length, image.size());
    }
}

TEST(InstructionSet, EveryPostbyteFormDecodesToItsOperand) {
    struct Line {
        std::string text;
        const PostbyteCase* form;
        unsigned reg;
    };
    std::vector<Line> lines;
    const char* registers[] = {"X", "Y", "U", "S"};
    for (const PostbyteCase& c : kRegisterForms)
        for (unsigned r = 0; r < 4; ++r) {
            lines.push_back({" LDA " + withRegister(c.operand, registers[r]), &c, r});
        }
    for (const PostbyteCase& c : kOtherForms) lines.push_back({" LDA " + c.operand, &c, 0});
    std::string source = " ORG $1000\n";
    for (const Line& l : lines) source += l.text + "\n";
    std::vector<uint8_t> image = assembleImage(source);
    ASSERT_FALSE(image.empty());
    std::set<std::pair<unsigned, unsigned>> forms;
    size_t pos = 0;
    for (const Line& l : lines) {
        SCOPED_TRACE(l.text);
        ASSERT_LT(pos, image.size());
        isa::Instruction in =
            isa::decode(image.data() + pos, image.size() - pos, static_cast<uint16_t>(0x1000 + pos));
        ASSERT_TRUE(in.ok());
        EXPECT_EQ(in.op->mnemonic, "LDA");
        ASSERT_NE(in.indexed, nullptr);
        EXPECT_EQ(in.indexed->kind, l.form->kind);
        EXPECT_EQ(in.indexed->indirect, l.form->indirect);
        if (in.indexed->registerField) {
            EXPECT_EQ(isa::indexRegister(in.postbyte), l.reg);
        }
        EXPECT_EQ(in.operand, l.form->offset);
        EXPECT_EQ(in.length, l.form->length);
        forms.insert({isa::kPostbyteForm[in.postbyte], isa::indexRegister(in.postbyte)});
        pos += in.length;
    }
    EXPECT_EQ(pos, image.size());
    // 19 forms with a register field (11 plain, 8 indirect), for each of four
    // registers, and five without.
    EXPECT_EQ(forms.size(), 19u * 4 + 5);
}

// Cycle counts from the datasheet: the ~ column and the indexed table.
TEST(InstructionSet, CycleCounts) {
    struct Case {
        const char* what;
        uint8_t page, code, postbyte;
        unsigned cycles;
        isa::CycleExtra pending;
    };
    using X = isa::CycleExtra;
    const std::vector<Case> cases = {
        {"LDA #", 0, 0x86, 0, 2, X::None},
        {"LDA ,X", 0, 0xA6, 0x84, 4, X::None},
        {"LDA 5-bit,X", 0, 0xA6, 0x01, 5, X::None},
        {"LDA 8-bit,X", 0, 0xA6, 0x88, 5, X::None},
        {"LDA 16-bit,X", 0, 0xA6, 0x89, 8, X::None},
        {"LDA A,X", 0, 0xA6, 0x86, 5, X::None},
        {"LDA B,X", 0, 0xA6, 0x85, 5, X::None},
        {"LDA D,X", 0, 0xA6, 0x8B, 8, X::None},
        {"LDA ,X+", 0, 0xA6, 0x80, 6, X::None},
        {"LDA ,X++", 0, 0xA6, 0x81, 7, X::None},
        {"LDA ,-X", 0, 0xA6, 0x82, 6, X::None},
        {"LDA ,--X", 0, 0xA6, 0x83, 7, X::None},
        {"LDA n,PCR 8-bit", 0, 0xA6, 0x8C, 5, X::None},
        {"LDA n,PCR 16-bit", 0, 0xA6, 0x8D, 9, X::None},
        {"LDA [,X]", 0, 0xA6, 0x94, 7, X::None},
        {"LDA [,X++]", 0, 0xA6, 0x91, 10, X::None},
        {"LDA [,--X]", 0, 0xA6, 0x93, 10, X::None},
        {"LDA [8-bit,X]", 0, 0xA6, 0x98, 8, X::None},
        {"LDA [16-bit,X]", 0, 0xA6, 0x99, 11, X::None},
        {"LDA [A,X]", 0, 0xA6, 0x96, 8, X::None},
        {"LDA [D,X]", 0, 0xA6, 0x9B, 11, X::None},
        {"LDA [n,PCR] 8-bit", 0, 0xA6, 0x9C, 8, X::None},
        {"LDA [n,PCR] 16-bit", 0, 0xA6, 0x9D, 12, X::None},
        {"LDA [n]", 0, 0xA6, 0x9F, 9, X::None},
        {"LDY [n]", isa::kPage2, 0xAE, 0x9F, 11, X::None},
        {"JMP ,X", 0, 0x6E, 0x84, 3, X::None},
        {"JSR >", 0, 0xBD, 0, 8, X::None},
        {"TFR", 0, 0x1F, 0x89, 6, X::None},
        {"EXG", 0, 0x1E, 0x89, 8, X::None},
        {"PSHS none", 0, 0x34, 0x00, 5, X::None},
        {"PSHS A,B,X", 0, 0x34, 0x16, 9, X::None},
        {"PULS all", 0, 0x35, 0xFF, 17, X::None},
        {"BNE", 0, 0x26, 0, 3, X::None},
        {"LBRA", 0, 0x16, 0, 5, X::None},
        {"LBSR", 0, 0x17, 0, 9, X::None},
        {"LBNE", isa::kPage2, 0x26, 0, 5, X::Taken},
        {"LBRN", isa::kPage2, 0x21, 0, 5, X::None},
        {"RTI", 0, 0x3B, 0, 6, X::EntireState},
        {"CWAI", 0, 0x3C, 0, 20, X::WaitsForEvent},
        {"SYNC", 0, 0x13, 0, 4, X::WaitsForEvent},
        {"MUL", 0, 0x3D, 0, 11, X::None},
        {"SWI", 0, 0x3F, 0, 19, X::None},
        {"SWI2", isa::kPage2, 0x3F, 0, 20, X::None},
        {"SWI3", isa::kPage3, 0x3F, 0, 20, X::None},
        {"CMPS >", isa::kPage3, 0xBC, 0, 8, X::None},
        {"undefined", 0, 0x01, 0, 0, X::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        isa::CycleCount n = isa::cycleCount(c.page, c.code, c.postbyte);
        EXPECT_EQ(n.cycles, c.cycles);
        EXPECT_EQ(n.pending, c.pending);
    }
}

TEST(InstructionSet, UndefinedAndShortBytesAreNamedAsSuch) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        isa::DecodeStatus status;
        unsigned length;
    };
    using S = isa::DecodeStatus;
    const std::vector<Case> cases = {
        {"a hole of the map", {0x01, 0x12}, S::Undefined, 1},
        {"a hole behind $10", {0x10, 0x01}, S::Undefined, 2},
        {"a prefix twice", {0x10, 0x10, 0x3F}, S::Undefined, 2},
        {"STA immediate", {0x87, 0x12}, S::Undefined, 1},
        {"postbyte 87", {0xA6, 0x87}, S::Undefined, 2},
        {"[,X+]", {0xA6, 0x90}, S::Undefined, 2},
        {"9F with a register", {0xA6, 0xBF, 0x12, 0x34}, S::Undefined, 2},
        {"postbyte behind a prefix", {0x10, 0xAE, 0x8A}, S::Undefined, 3},
        {"TFR to code 6", {0x1F, 0x16}, S::Undefined, 2},
        {"EXG from code F", {0x1E, 0xF1}, S::Undefined, 2},
        {"nothing", {}, S::Truncated, 0},
        {"a prefix alone", {0x10}, S::Truncated, 1},
        {"an address cut short", {0xB6, 0x12}, S::Truncated, 2},
        {"an offset cut short", {0xA6, 0x89, 0x12}, S::Truncated, 3},
        {"a postbyte missing", {0x10, 0xAE}, S::Truncated, 2},
        {"TFR between sizes", {0x1F, 0x81}, S::Ok, 2},
        {"PC-relative with bits 5-6 set", {0xA6, 0xEC, 0x01}, S::Ok, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly the bytes given, so that a read past them is caught.
        std::vector<uint8_t> bytes = c.bytes;
        isa::Instruction in = isa::decode(bytes.data(), bytes.size(), 0x2000);
        EXPECT_EQ(in.status, c.status);
        EXPECT_EQ(in.length, c.length);
        for (unsigned i = 0; i < in.length; ++i) EXPECT_EQ(in.bytes[i], c.bytes[i]);
    }
}

TEST(InstructionSet, TargetsOfBranchesAndPcRelativeOperands) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint16_t target;
    };
    const std::vector<Case> cases = {
        {{0x20, 0xFE}, 0x2000},                   // BRA to itself
        {{0x26, 0x7F}, 0x2081},                   // BNE, the farthest forward
        {{0x8D, 0x80}, 0x1F82},                   // BSR, the farthest back
        {{0x16, 0x80, 0x00}, 0xA003},             // LBRA -32768
        {{0x10, 0x27, 0xDF, 0xFC}, 0x0000},       // LBEQ wraps round to 0
        {{0x30, 0x8C, 0x10}, 0x2013},             // LEAX $10,PCR
        {{0x10, 0xAE, 0x9D, 0x01, 0x00}, 0x2105}, // LDY [$100,PCR]
    };
    for (const Case& c : cases) {
        isa::Instruction in = isa::decode(c.bytes.data(), c.bytes.size(), 0x2000);
        ASSERT_TRUE(in.ok());
        EXPECT_EQ(in.target(), c.target);
    }
}

TEST(InstructionSet, Registers) {
    // The names of the assembler's operands and its codes.
    struct Name {
        const char* name;
        uint8_t code;
    };
    const std::vector<Name> names = {{"A", 0x81}, {"B", 0x82},  {"CC", 0x84}, {"CCR", 0x84},
                                     {"D", 0x83}, {"DP", 0x85}, {"PC", 0x80}, {"PCR", 0x80},
                                     {"S", 0x60}, {"U", 0x40},  {"X", 0x00},  {"Y", 0x20}};
    ASSERT_EQ(isa::kRegisterNames.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(isa::kRegisterNames[i].name, names[i].name);
        EXPECT_EQ(isa::kRegisterNames[i].code, names[i].code);
    }
    // The TFR/EXG codes of the datasheet.
    using R = isa::Register;
    const R byCode[16] = {R::D, R::X, R::Y,  R::U,  R::S,    R::PC,   R::None, R::None,
                          R::A, R::B, R::CC, R::DP, R::None, R::None, R::None, R::None};
    for (unsigned code = 0; code < 16; ++code) EXPECT_EQ(isa::kTransferRegister[code], byCode[code]) << code;
    // PSH/PUL: bit 0 CC up to bit 7 PC; bit 6 is the other stack.
    const R bits[8] = {R::CC, R::A, R::B, R::DP, R::X, R::Y, R::U, R::PC};
    for (unsigned bit = 0; bit < 8; ++bit) EXPECT_EQ(isa::stackRegister(bit, false), bits[bit]);
    EXPECT_EQ(isa::stackRegister(6, true), R::S);
}

} // namespace
