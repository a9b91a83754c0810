#include "AsmEnv.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace v6809;
using namespace v6809::test;

TEST(Cpu6809, ForwardReferencesTakeTheLongFormInBothPasses) {
    // LATER is at 7 and would fit 5 or 8 bits, but pass 1 cannot know that.
    std::string source = " LDA LATER,X\n LDA LATER\nLATER NOP\n";
    std::string listing = quietListing(source);
    EXPECT_EQ(listing, "    1   0000   A6 89 00 07       LDA LATER,X\n"
                       "    2   0004   B6 00 07          LDA LATER\n"
                       "    3   0007   12               LATER NOP\n");
}

TEST(Cpu6809, MixedReferencesKeepEveryLabelInPlace) {
    std::string source = "START LDX #TABLE\n"
                         "LOOP LDA ,X+\n"
                         " BEQ DONE\n"
                         " STA BUFFER,Y\n"
                         " LEAY 1,Y\n"
                         " BRA LOOP\n"
                         "DONE LDA [TABLE,PCR]\n"
                         " LBSR SUB\n"
                         " JMP START\n"
                         "SUB RTS\n"
                         "TABLE NOP\n"
                         "BUFFER RTS\n";
    MemoryPlatform p;
    addFile(p, "prog.asm", source);
    Result r = runWith(std::move(p), {"-q", "prog", "-T"});
    EXPECT_EQ(r.status, 0) << r.out();
    EXPECT_EQ(r.out().find("*****"), std::string::npos) << r.out();
}

TEST(Cpu6809, MnemonicLookupRules) {
    struct Word {
        const char* line;
        bool isMnemonic;
    };
    const Word words[] = {
        {" LDA #1", true},   {" lda #1", true},    {" LDAA #1", false},   {" LD #1", false},
        {" ANDCC #1", true}, {" ORACC #1", false}, {" LBRANCH 0", false}, {" CPX #1", true},
    };
    for (const Word& w : words) {
        LineCode c = assembleLine(w.line);
        EXPECT_EQ(c.error == "ILLEGAL MNEMONIC", !w.isMnemonic) << w.line;
    }
    EXPECT_EQ(assembleLine(" CPX #$1234").bytes, assembleLine(" CMPX #$1234").bytes);
    EXPECT_EQ(assembleLine(" LSL 5,X").bytes, assembleLine(" ASL 5,X").bytes);
    EXPECT_EQ(assembleLine(" LBHS 0").bytes, assembleLine(" LBCC 0").bytes);
}

TEST(Cpu6809, RegisterLookup) {
    struct Name {
        std::string text;
        bool found;
        uint8_t code;
        int stop;
    };
    const Name names[] = {
        {"PCR,", true, reg::PC, 3},
        {"pc]", true, reg::PC, 2},
        {"CCR ", true, reg::CC, 3},
        {"cc\n", true, reg::CC, 2},
        {"X+", true, reg::X, 1},
        {"X]", true, reg::X, 1},
        {"XY,", false, 0, 0},
        {"ABCD,", false, 0, 0},
        {"X1", false, 0, 0},
        {"C,", false, 0, 0},
        {"Z", false, 0, 0},
        {"DP;", true, reg::DP, 2},
        {"d-", true, reg::D, 1},
        {"Y\t", true, reg::Y, 1},
        {"DPX ", false, 0, 0},
        {"PCRX", false, 0, 0},
        {"S", true, reg::S, 1},
        {std::string("A\0,", 3), false, 0, 0},
        {std::string("C\0", 2), false, 0, 0},
    };
    for (const Name& n : names) {
        Env env;
        env.line(n.text);
        bool found = lookupRegister(env.as);
        EXPECT_EQ(found, n.found) << n.text;
        EXPECT_EQ(env.as.line.scanPtr, n.stop) << n.text;
        if (n.found) {
            EXPECT_EQ(env.as.cpu.registerCode, n.code) << n.text;
        }
    }
}

TEST(Cpu6809, DirectPageFollowsSetdp) {
    Env env;
    env.line("$2000");
    handleSetdp(env.as);
    EXPECT_EQ(env.as.cpu.currentDirectPage, 0x20);
    EXPECT_TRUE(env.as.cpu.directPageChanged);
    env.line("$20");
    handleSetdp(env.as);
    EXPECT_EQ(env.as.cpu.currentDirectPage, 0x20);
    env.line("$0123");
    handleSetdp(env.as);
    EXPECT_EQ(env.as.cpu.currentDirectPage, 0x01);
    env.line("$123");
    EXPECT_EQ(parseOperand(env.as, 8), AddressingMode::Direct);
    env.line("$0012");
    EXPECT_EQ(parseOperand(env.as, 8), AddressingMode::Extended);
}

TEST(Cpu6809, CasesThatNeedDeclarations) {
    struct Case {
        const char* prelude;
        const char* line;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        // A short branch cannot reach an external: it takes the long form.
        {" EXTERN EXT", " BNE EXT", {0x10, 0x26, 0x00, 0x00}, ""},
        {" EXTERN EXT", " BRA EXT", {0x16, 0x00, 0x00}, ""},
        {" EXTERN EXT", " BSR EXT", {0x17, 0x00, 0x00}, ""},
        {" EXTERN EXT", " LBEQ EXT", {0x10, 0x27, 0x00, 0x00}, ""},
        // T is relocatable and lies 127 and 128 bytes after the end of the 3-byte instruction at 0.
        {"T EQU *+130", " LEAX T,PCR", {0x30, 0x8C, 0x7F}, ""},
        {"T EQU *+131", " LEAX T,PCR", {0x30, 0x8D, 0x00, 0x7F}, ""},
        // An external never gets a short offset, unless declared PAGE0 and not PC-relative.
        {" EXTERN EXT", " LDA EXT,X", {0xA6, 0x89, 0x00, 0x00}, ""},
        {" EXTERN PAGE0 EXT", " LDA EXT,X", {0xA6, 0x88, 0x00}, ""},
        {" EXTERN PAGE0 EXT", " LDA EXT,PCR", {0xA6, 0x8D, 0x00, 0x00}, ""},
        {" EXTERN PAGE0 EXT", " LDA EXT", {0x96, 0x00}, ""},
        // A long branch to another section is left to the linker, with the
        // displacement from X at DATA's 0 to the end at CODE's 3; a short one
        // cannot be checked there.
        {" DATA\nX NOP\n CODE",
         " BRA X",
         {0x20, 0xFE},
         "BRANCHES MUST BE WITHIN CURRENT SECTION"},
        {" DATA\nX NOP\n CODE", " LBRA X", {0x16, 0xFF, 0xFD}, ""},
        {" DATA\nX NOP\n CODE", " LBNE X", {0x10, 0x26, 0xFF, 0xFC}, ""},
        {" SETDP $12", " LDA $1234", {0x96, 0x34}, ""},
        {" SETDP $12",
         " LDA <$34",
         {0x96, 0x34},
         "ADDRESS NOT IN CURRENT DIRECT PAGE.  USE THE SETDP DIRECTIVE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prelude) + " / " + c.line);
        LineCode r = assembleLine(c.line, c.prelude);
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(Cpu6809, AHexLookingLabelKeepsItsSizeInPassTwo) {
    // Pass 1 reads FFH as 255; pass 2 sees the label as well and fails the term,
    // but the line keeps the form pass 1 chose, so no later label moves.
    std::string listing = quietListing("FFH NOP\n LDA FFH,X\n LDA FFH\nAFTER NOP\n");
    EXPECT_EQ(listing, "    1   0000   12               FFH NOP\n"
                       "    2   0001   A6 89 00 FF       LDA FFH,X\n" +
                           errorLine("HEX # AND SYMBOL ARE IDENTICAL") +
                           "    3   0005   96 FF             LDA FFH\n" +
                           errorLine("HEX # AND SYMBOL ARE IDENTICAL") +
                           "    4   0007   12               AFTER NOP\n");
}

TEST(Cpu6809, ValuesThatDecideNoSizeSpeakInBothPasses) {
    // An immediate value and a long branch target decide no size, yet an
    // operator out of place still prints its message on the console as each
    // pass evaluates the line: three lines, twice each.
    Result r = assemble(" LBRA &5\n LDA #&5\n ANDCC &5\n LDA #1\n LBRA 0\n", {"-q", "-N"});
    size_t count = 0;
    for (size_t at = r.out().find("at error 5\n"); at != std::string::npos;
         at = r.out().find("at error 5\n", at + 1))
        ++count;
    EXPECT_EQ(count, 6u) << r.out();
}

namespace {

struct SourceCase {
    const char* prelude;
    const char* line; // may go on over further lines; its first line is checked
    std::vector<uint8_t> bytes;
    const char* error;
};

void expectSourceCases(const std::vector<SourceCase>& cases, const std::vector<std::string>& options = {}) {
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.line);
        LineCode r = assembleLine(c.line, c.prelude, options);
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.error, c.error);
    }
}

} // namespace

TEST(Cpu6809, ForcedOffsetSizes) {
    expectSourceCases({
        {"", " LDA <5,X", {0xA6, 0x88, 0x05}, ""},
        {"", " LDA >5,X", {0xA6, 0x89, 0x00, 0x05}, ""},
        {"", " LDA [>5,U]", {0xA6, 0xD9, 0x00, 0x05}, ""},
        {"", " LDA [<5,Y]", {0xA6, 0xB8, 0x05}, ""},
        {"", " LDA <0,X", {0xA6, 0x88, 0x00}, ""},   // neither the 5-bit nor the ,X form
        {"", " LDA [<0,X]", {0xA6, 0x98, 0x00}, ""}, // nor [,X]
        {"", " STB >-2,S", {0xE7, 0xE9, 0xFF, 0xFE}, ""},
        {"", " LDX <-128,Y", {0xAE, 0xA8, 0x80}, ""},
        {"", " LDY >1,X", {0x10, 0xAE, 0x89, 0x00, 0x01}, ""},
        // A forward reference keeps the size asked for in both passes.
        {"", " LEAX <FWD,PCR\n NOP\nFWD NOP", {0x30, 0x8C, 0x01}, ""},
        {"", " LEAX >FWD,PCR\n NOP\nFWD NOP", {0x30, 0x8D, 0x00, 0x01}, ""},
        {"", " LDA [<FWD,PCR]\nFWD NOP", {0xA6, 0x9C, 0x00}, ""},
        {"", " LDA <200,X", {0xA6, 0x88, 0xC8}, "# TOO LARGE"},
        {"", " LEAX <FAR,PCR\n RMB 200\nFAR NOP", {0x30, 0x8C, 0xC8}, "# TOO LARGE"},
        // An 8-bit PC-relative offset has no fix-up: no external, no other section.
        {" EXTERN E", " LEAX <E,PCR", {0x30, 0x8C, 0x00}, "ILLEGAL EXTERNAL REFERENCE"},
        {" DATA\nD FCB 0\n CODE",
         " LEAX <D,PCR",
         {0x30, 0x8C, 0xFD},
         "8-BIT OFFSET ACROSS SECTIONS CANNOT BE CHECKED.  USE >n,PCR"},
        // Without a register < and > keep choosing direct and extended.
        {"", " LDA <$10", {0x96, 0x10}, ""},
        {"", " LDA >$10", {0xB6, 0x00, 0x10}, ""},
    });
}

TEST(Cpu6809, AbsoluteTargetsAreAddressesWithTheOption) {
    const std::vector<std::string> option = {"--absolute-targets"};
    expectSourceCases(
        {
            {" ORG $3000", " LBSR $C07E", {0x17, 0x90, 0x7B}, ""},
            {" ORG $3007", " BSR $3010", {0x8D, 0x07}, ""},
            {" ORG $3000", " BRA $3000", {0x20, 0xFE}, ""},
            {" ORG $3000", " LBEQ $2000", {0x10, 0x27, 0xEF, 0xFC}, ""},
            {" ORG $3000", " LDA $3010,PCR", {0xA6, 0x8C, 0x0D}, ""},
            {" ORG $3000", " LDA $4000,PCR", {0xA6, 0x8D, 0x0F, 0xFC}, ""},
            {" ORG $3000", " LDY [$2FF0,PCR]", {0x10, 0xAE, 0x9C, 0xEC}, ""},
            {" ORG $3000", " BRA $3100", {0x20, 0xFE}, "RELATIVE JUMP TOO LARGE"},
            {" ORG $FFFE", " BRA $0002", {0x20, 0x02}, ""}, // addresses wrap at 64K
            {"L NOP", " BRA L", {0x20, 0xFD}, ""},          // a label stays a label
            // In a section without ORG the linker moves the code, so an absolute
            // target takes the 16-bit form unless "<" asks for 8 bits:
            // $FFF0 - (0 + 4), $0010 - (0 + 4), then + 1 for the 3-byte form.
            {"", " LDA $FFF0,PCR", {0xA6, 0x8D, 0xFF, 0xEC}, ""},
            {"", " LEAX $0010,PCR", {0x30, 0x8D, 0x00, 0x0C}, ""},
            {"", " LDA <$0010,PCR", {0xA6, 0x8C, 0x0D}, ""},
            {"", " LDA [$0010,PCR]", {0xA6, 0x9D, 0x00, 0x0C}, ""},
        },
        option);
    // Without the option an absolute operand is the displacement itself.
    expectSourceCases(
        {{" ORG $3000", " BRA 5", {0x20, 0x05}, ""}, {" ORG $3000", " LDA 5,PCR", {0xA6, 0x8C, 0x05}, ""}});
}

// A value may rest on the symbols of one section, whose move the linker adds;
// symbols of two sections, or a section's beside an external, make a value no
// record could carry. START and THERE are at 0 and 1 of CODE, MSG at 0 of DATA.
TEST(Cpu6809, SymbolsOfTwoSectionsMakeNoOperand) {
    const std::string prelude = " EXTERN E\nSTART NOP\nTHERE NOP\n DATA\nMSG FCB 0\n CODE";
    const std::string mixed = "SYMBOLS OF DIFFERENT SECTIONS.  KEEP THEM IN ONE SECTION";
    const std::string withExternal = "EXTERNAL AND RELOCATABLE SYMBOL IN SAME OPERAND";
    struct Case {
        const char* line;
        std::vector<uint8_t> bytes;
        std::string error;
    };
    const Case cases[] = {
        {" LDU #MSG-START", {0xCE, 0x00, 0x00}, mixed},
        {" LDU #MSG+START", {0xCE, 0x00, 0x00}, mixed},
        {" FDB MSG-THERE", {0xFF, 0xFF}, mixed},
        {" LDU #THERE-START", {0xCE, 0x00, 0x01}, ""},     // one section: a constant
        {" LDU #MSG+THERE-START", {0xCE, 0x00, 0x01}, ""}, // relocatable in DATA
        {" LDU #E+START", {0xCE, 0x00, 0x00}, withExternal},
        {" LDU #E+THERE-START", {0xCE, 0x00, 0x01}, ""}, // the external plus a constant
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LineCode r = assembleLine(c.line, prelude);
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.error, c.error);
    }
}
