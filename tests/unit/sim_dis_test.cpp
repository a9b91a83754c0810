// The disassembler: the text it writes, and that the text assembles back to
// the same bytes, for every opcode and postbyte form and for images of any
// bytes at all.
#include "InstructionForms.h"
#include "SimSupport.h"
#include "sim/Disassembler.h"
#include "sim/DisassemblerTool.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace v6809;
using namespace v6809::test;

namespace {

// Disassembles the segment, assembles the text, and expects the same bytes.
void expectRoundTrip(const sim::ImageSegment& segment, const sim::SymbolNames& names = {}) {
    std::string source = sim::disassemble({segment}, names);
    std::vector<uint8_t> image = assembleImage(source);
    EXPECT_EQ(image, segment.bytes) << source;
}

TEST(Disassembler, TheFormsThatForceEachEncoding) {
    sim::ImageSegment s{0x1000, {0x86, 0x12, 0xA6, 0x00, 0xA6, 0x84, 0xA6, 0x88, 0x05, 0xA6, 0x89, 0x00,
                                 0x05, 0x96, 0x12, 0xB6, 0x00, 0x12, 0x26, 0xEC, 0x01, 0x1F, 0x81, 0x34,
                                 0x06, 0x7E, 0x10, 0x00, 0x30, 0x8C, 0x01, 0x12, 0x39, 0x20, 0xFE, 0x16}};
    EXPECT_EQ(sim::disassemble({s}), "* disassembled by v6809dis\n"
                                     "        ORG     $1000\n"
                                     "L1000   LDA     #$12                    ; 1000: 86 12\n"
                                     "        LDA     0,X                     ; 1002: A6 00\n"
                                     "        LDA     ,X                      ; 1004: A6 84\n"
                                     "        LDA     <5,X                    ; 1006: A6 88 05\n"
                                     "        LDA     >$0005,X                ; 1009: A6 89 00 05\n"
                                     "        LDA     <$12                    ; 100D: 96 12\n"
                                     "        LDA     >$0012                  ; 100F: B6 00 12\n"
                                     "        BNE     L1000                   ; 1012: 26 EC\n"
                                     "        FCB     $01                     ; 1014: 01\n"
                                     "        FCB     $1F,$81                 ; 1015: 1F 81  TFR A,X\n"
                                     "        PSHS    A,B                     ; 1017: 34 06\n"
                                     "        JMP     >L1000                  ; 1019: 7E 10 00\n"
                                     "        LEAX    <L1020,PCR              ; 101C: 30 8C 01\n"
                                     "        NOP                             ; 101F: 12\n"
                                     "L1020   RTS                             ; 1020: 39\n"
                                     "L1021   BRA     L1021                   ; 1021: 20 FE\n"
                                     "        FCB     $16                     ; 1023: 16\n"
                                     "        END\n");
    expectRoundTrip(s);
}

// Names of a symbol file label their lines, or are defined by EQU where no
// line starts at them; a branch target outside the image is a distance.
TEST(Disassembler, SymbolNames) {
    sim::ImageSegment s{0x2000, {0xBD, 0xF0, 0x00, 0x96, 0x40, 0x20, 0xF9, 0x8D, 0x10}};
    sim::SymbolNames names = {{0x2000, "START"}, {0xF000, "OUTCH"}, {0x0040, "VAR"}, {0x2004, "MIDDLE"}};
    EXPECT_EQ(sim::disassemble({s}, names), "* disassembled by v6809dis\n"
                                            "VAR     EQU     $0040\n"
                                            "MIDDLE  EQU     $2004\n"
                                            "OUTCH   EQU     $F000\n"
                                            "        ORG     $2000\n"
                                            "START   JSR     >OUTCH                  ; 2000: BD F0 00\n"
                                            "        LDA     <VAR                    ; 2003: 96 40\n"
                                            "        BRA     START                   ; 2005: 20 F9\n"
                                            "        BSR     *+18                    ; 2007: 8D 10\n"
                                            "        END\n");
    expectRoundTrip(s, names);

    // A name that labels a line is relocatable, which a direct operand is not
    // to be: the address stays a number there.
    sim::ImageSegment zero{0x0000, {0x96, 0x00}};
    EXPECT_EQ(sim::disassemble({zero}, {{0x0000, "ZERO"}}),
              "* disassembled by v6809dis\n"
              "        ORG     $0000\n"
              "ZERO    LDA     <$00                    ; 0000: 96 00\n"
              "        END\n");
}

// Bytes v6809 would write otherwise, or not at all, are FCB: an instruction
// whole (TFR between sizes, a PC-relative postbyte with bits 5-6 set), named
// in the commentary; undefined opcodes and postbytes a byte at a time, in
// runs cut into lines of eight and at labels.
TEST(Disassembler, BytesThatAreNoInstructionOfTheAssembler) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string text; // the lines between ORG and END
    };
    const std::vector<Case> cases = {
        {"TFR and EXG between sizes",
         {0x1E, 0x81, 0x1F, 0x19},
         "        FCB     $1E,$81                 ; 3000: 1E 81  EXG A,X\n"
         "        FCB     $1F,$19                 ; 3002: 1F 19  TFR X,B\n"},
        {"PC-relative with a register",
         {0xA6, 0xAC, 0x00},
         "        FCB     $A6,$AC,$00             ; 3000: A6 AC 00  LDA <*+3,PCR\n"},
        {"an undefined postbyte",
         {0x10, 0xAE, 0x87, 0x12},
         "        FCB     $10,$AE,$87             ; 3000: 10 AE 87\n"
         "        NOP                             ; 3003: 12\n"},
        {"nine bytes",
         {0x01, 0x02, 0x05, 0x0B, 0x14, 0x15, 0x18, 0x1B, 0x38},
         "        FCB     $01,$02,$05,$0B,$14,$15,$18,$1B ; 3000: 01 02 05 0B 14 15 18 1B\n"
         "        FCB     $38                     ; 3008: 38\n"},
        {"a label inside a run",
         {0x20, 0x01, 0x01, 0x01},
         "        BRA     L3003                   ; 3000: 20 01\n"
         "        FCB     $01                     ; 3002: 01\n"
         "L3003   FCB     $01                     ; 3003: 01\n"},
        {"cut short", {0x10, 0xCE, 0xFF}, "        FCB     $10,$CE,$FF             ; 3000: 10 CE FF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::ImageSegment s{0x3000, c.bytes};
        EXPECT_EQ(sim::disassemble({s}),
                  "* disassembled by v6809dis\n        ORG     $3000\n" + c.text + "        END\n");
        expectRoundTrip(s);
    }
}

TEST(Disassembler, EveryOpcodeAndPostbyteFormComesBack) {
    std::vector<uint8_t> all = assembleImage(allOpcodesSource());
    ASSERT_FALSE(all.empty());
    expectRoundTrip({0x1000, all});

    std::string source = " ORG $0400\n";
    for (const PostbyteCase& c : kRegisterForms)
        for (const char* r : {"X", "Y", "U", "S"})
            for (const char* op : {" LDA ", " STY ", " LEAU "})
                source += op + withRegister(c.operand, r) + "\n";
    for (const PostbyteCase& c : kOtherForms) source += " LDA " + c.operand + "\n STY " + c.operand + "\n";
    std::vector<uint8_t> forms = assembleImage(source);
    ASSERT_FALSE(forms.empty());
    expectRoundTrip({0x0400, forms});
}

// Branches and n,PCR at the ends of their ranges, and ones that wrap round
// the address space, where no label can be used.
TEST(Disassembler, BranchesToTheEndsOfTheirRanges) {
    const std::vector<sim::ImageSegment> cases = {
        {0x1000, {0x20, 0x7F, 0x20, 0x80, 0x16, 0x7F, 0xFF, 0x16, 0x80, 0x00, 0x10, 0x26, 0x80, 0x00}},
        {0x0000, {0x20, 0xF0, 0x16, 0xF0, 0x00, 0x30, 0x8C, 0x80, 0x30, 0x8D, 0xF0, 0x00}},
        {0xFFF0,
         {0x20, 0x7F, 0x17, 0x10, 0x00, 0x31, 0x9D, 0x7F, 0xFF, 0x10, 0xAE, 0x8C, 0x7F, 0x12, 0x12, 0x12}},
    };
    for (const sim::ImageSegment& s : cases) {
        SCOPED_TRACE(s.address);
        expectRoundTrip(s);
    }
}

// Any bytes at all: what decodes comes back, the rest is FCB.
TEST(Disassembler, ImagesOfAnyBytesComeBack) {
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return static_cast<uint8_t>(state >> 16);
    };
    for (uint16_t origin : {0x0000, 0x4000, 0xF000}) {
        SCOPED_TRACE(origin);
        sim::ImageSegment s{origin, {}};
        for (int i = 0; i < 4096; ++i) s.bytes.push_back(next());
        expectRoundTrip(s);
    }
}

struct ToolRun {
    MemoryPlatform platform;
    int status = -1;
};

ToolRun runTool(const std::vector<std::string>& args, const std::map<std::string, std::string>& files = {}) {
    ToolRun r;
    for (const auto& [name, text] : files) addFile(r.platform, name, text);
    r.status = sim::runDisassembler(r.platform, args);
    return r;
}

TEST(DisassemblerTool, HelpAndVersion) {
    ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.platform.output.rfind("Usage: v6809dis [--start ADDR] [--symbols FILE] IMAGE\n", 0), 0u);
    ToolRun version = runTool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.platform.output, "v6809dis 4.00f\n");
}

TEST(DisassemblerTool, AnImageAtItsStartWithSymbols) {
    const std::map<std::string, std::string> files = {
        {"prog.rom", std::string("\x8D\x01\x12\x39", 4)},
        {"prog.sym", "* from the linker\nSTART EQU $C000\n\n  sub   equ  0C003H\n"}};
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--start", "$C000", "--symbols", "prog.sym", "prog.rom"},
          std::vector<std::string>{"--start=0xC000", "--symbols=prog.sym", "--", "prog.rom"}}) {
        ToolRun r = runTool(args, files);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.platform.errorOutput, "");
        EXPECT_EQ(r.platform.output, "* disassembled by v6809dis\n"
                                     "        ORG     $C000\n"
                                     "START   BSR     sub                     ; C000: 8D 01\n"
                                     "        NOP                             ; C002: 12\n"
                                     "sub     RTS                             ; C003: 39\n"
                                     "        END\n");
    }
}

// Every format the loaders read: the runs of an S-record file each get their
// ORG; an object file is linked alone, and its public symbols name their lines.
TEST(DisassemblerTool, ImageFilesOfEveryKind) {
    const std::map<std::string, std::string> files = {
        // $C000: BSR $C003 ; NOP ; RTS, and the reset vector $C000 at $FFFE.
        {"prog.s19", "S107C0008D0112395F\nS105FFFEC0003D\nS9030000FC\n"},
        {"prog.asm",
         "        GLOBAL  START,SUB\nSTART   BSR     SUB\n        NOP\nSUB     RTS\n        END     START\n"},
        {"range.sym", "A1 EQU $10000\nSTART EQU $C000\n"}};
    ToolRun srec = runTool({"--symbols", "range.sym", "prog.s19"}, files);
    EXPECT_EQ(srec.status, 0);
    EXPECT_EQ(srec.platform.errorOutput, "");
    EXPECT_EQ(srec.platform.output, "* disassembled by v6809dis\n"
                                    "        ORG     $C000\n"
                                    "START   BSR     LC003                   ; C000: 8D 01\n"
                                    "        NOP                             ; C002: 12\n"
                                    "LC003   RTS                             ; C003: 39\n"
                                    "        ORG     $FFFE\n"
                                    "        SUBB    #$00                    ; FFFE: C0 00\n"
                                    "        END\n");

    ToolRun obj;
    addFile(obj.platform, "prog.asm", files.at("prog.asm"));
    ASSERT_EQ(runMain(obj.platform, {"-q", "prog", "-N"}), 0);
    obj.status = sim::runDisassembler(obj.platform, {"prog.obj"});
    EXPECT_EQ(obj.status, 0);
    EXPECT_EQ(obj.platform.errorOutput, "");
    EXPECT_EQ(obj.platform.output, "* disassembled by v6809dis\n"
                                   "        ORG     $0000\n"
                                   "START   BSR     SUB                     ; 0000: 8D 01\n"
                                   "        NOP                             ; 0002: 12\n"
                                   "SUB     RTS                             ; 0003: 39\n"
                                   "        END\n");
}

TEST(DisassemblerTool, Refusals) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::map<std::string, std::string> files = {{"a.rom", "\x12"},
                                                      {"big.rom", std::string(4097, '\x12')},
                                                      {"bad.sym", "START EQU $C000\nSTOP $C001\n"},
                                                      {"twice.sym", "A1 EQU 1\nA1 EQU 2\n"},
                                                      {"bad.s19", "S107C0008D01123900\n"}};
    const std::vector<Case> cases = {
        {{}, "v6809dis: no image given (see v6809dis --help)\n"},
        {{"a.rom", "b.rom"}, "v6809dis: one image only (see v6809dis --help)\n"},
        {{"--origin", "0", "a.rom"}, "v6809dis: unknown option --origin (see v6809dis --help)\n"},
        {{"a.rom", "--start"}, "v6809dis: option --start needs a value\n"},
        {{"--start", "$10000", "a.rom"},
         "v6809dis: option --start: $10000 is not an address from 0 to $FFFF\n"},
        {{"--start", "12G", "a.rom"}, "v6809dis: option --start: 12G is not an address from 0 to $FFFF\n"},
        {{"missing.rom"}, "v6809dis: missing.rom: cannot be opened\n"},
        {{"a.rom"},
         "v6809dis: a.rom: neither S-records, Intel HEX, a DECB binary nor an object file "
         "(--start ADDR loads it as a raw image)\n"},
        {{"--start", "$F000", "big.rom"},
         "v6809dis: big.rom: offset 001000: the raw image of 4097 bytes loaded at $F000 runs past $FFFF\n"},
        {{"bad.s19"}, "v6809dis: bad.s19: line 1: the checksum is $00, the record's bytes give $5F\n"},
        {{"--symbols", "none.sym", "a.rom"}, "v6809dis: none.sym: cannot be opened\n"},
        {{"--symbols", "bad.sym", "a.rom"}, "v6809dis: bad.sym: line 2: EQU must follow the name STOP\n"},
        {{"--symbols", "twice.sym", "a.rom"},
         "v6809dis: twice.sym: line 2: A1 is given a second value; line 1 gave it another\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ToolRun r = runTool(c.args, files);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.platform.errorOutput, c.message);
        EXPECT_EQ(r.platform.output, "");
    }
}

} // namespace
