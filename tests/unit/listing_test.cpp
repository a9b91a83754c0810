#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace v6809;
using namespace v6809::test;

namespace {

const std::string kSource = "START\n* note\n\n FOO\n";
const std::string kFooLine = "    4   0000                     FOO\n" + errorLine("ILLEGAL MNEMONIC");

std::string crlf(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The first page heading as the printer and the disk receive it.
std::string paperHeading() {
    std::string date = "  Tue Dec 22 2026 09:05";
    date.append(121 - date.size(), ' ');
    return "\f" + date + "Page    1\r\n\r\n\r\n\r\n\r\n";
}

} // namespace

TEST(Listing, FullTerminalListingColumnsAndHeading) {
    Result r = assemble(kSource, {"-T"});
    EXPECT_EQ(r.status, 1);
    std::string pass2 = terminalHeading() + banner("prog.asm", "prog.obj") + addressLine(1, "0000", "START") +
                        plainLine(2, "* note") + plainLine(3, "") + kFooLine;
    EXPECT_EQ(r.out(), kSignOn + kCommandList + kFooLine + pass2 + terminalSummary(4, 1));
}

TEST(Listing, DiskKeepsTabsAndGetsCarriageReturns) {
    Result r = assemble(kSource, {"-D"});
    std::string lines = "    1   0000" + std::string(19, ' ') + "\tSTART\n" + "    2   " +
                        std::string(23, ' ') + "\t* note\n" + "    3   " + std::string(23, ' ') + "\t\n" +
                        "    4   0000" + std::string(19, ' ') + "\t FOO\n" + errorLine("ILLEGAL MNEMONIC");
    std::string summary = "\n\n\n           Lines Assembled :  4             Assembly Errors :  1\n\n\n\f\f";
    EXPECT_EQ(r.file("prog.lst"), paperHeading() + crlf(banner("prog.asm", "prog.obj") + lines + summary));
    // The terminal still shows the banner, the error line and the summary.
    EXPECT_EQ(r.out(), kSignOn + kCommandList + kFooLine + banner("prog.asm", "prog.obj") + kFooLine +
                           terminalSummary(4, 1) + "\n"); // the second form feed, page 2 being next
}

TEST(Listing, PrinterGetsBlanksForTabs) {
    Result r = assemble("START\n", {"-P"});
    EXPECT_EQ(r.platform.printed.substr(0, paperHeading().size()), paperHeading());
    EXPECT_NE(r.platform.printed.find("    1   0000" + std::string(20, ' ') + "START\r\n"),
              std::string::npos);
    EXPECT_EQ(r.platform.printed.find('\t'), std::string::npos);
}

TEST(Listing, ErrorsOnlyToDiskGetsBannerErrorLinesAndSummary) {
    Result r = assemble(kSource, {"-ED"});
    std::string lst = r.file("prog.lst");
    std::string expected =
        crlf(banner("prog.asm", "prog.obj") + "    4   0000" + std::string(19, ' ') + "\t FOO\n" +
             errorLine("ILLEGAL MNEMONIC") +
             "\n\n\n           Lines Assembled :  4             Assembly Errors :  1\n\n\n\f");
    EXPECT_EQ(lst, expected);
}

TEST(Listing, TerminalWrapsAtTheLineWidth) {
    std::string comment = std::string(1, '*').append(99, '-'); // 32 + 100 columns reach the width of 132
    std::string wide = std::string(1, '*').append(109, '=');
    EXPECT_EQ(quietListing(comment + "\n" + wide + "\n"),
              plainLine(1, comment).insert(132, 1, '\n').insert(133, 32, ' ') +
                  plainLine(2, wide).insert(132, 1, '\n').insert(133, 32, ' '));
}

TEST(Listing, PauseAfterAPassTwoErrorLine) {
    // After each pass-2 error line of a full listing or none, a person at the
    // terminal types a line; without a listing the terminal then lists every
    // later line. Under make or with a pipe (no terminal), or with -q, the run
    // goes on with its destinations.
    struct Case {
        std::vector<std::string> args;
        bool terminal;
        std::string inputLeft; // of "a\nb\nc\n"
        bool laterLineListed;
    };
    const Case cases[] = {
        {{"-T"}, true, "c\n", true},
        {{"-D"}, true, "a\nb\nc\n", false}, // the listing goes to paper: no pause
        {{"-ET"}, true, "a\nb\nc\n", false},
        {{"-N"}, true, "c\n", true}, // the terminal is then the destination: BAR waits too
        {{"-N"}, false, "a\nb\nc\n", false},
        {{"-T"}, false, "a\nb\nc\n", true},
        {{"-q", "-N"}, true, "a\nb\nc\n", false},
        {{"-N", "-q"}, true, "a\nb\nc\n", false},
    };
    for (const Case& c : cases) {
        MemoryPlatform p;
        addFile(p, "prog.asm", " FOO\n* after\n BAR\n");
        p.input = "a\nb\nc\n";
        p.terminal = c.terminal;
        std::vector<std::string> args = {"prog"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = runWith(std::move(p), args);
        std::string label;
        for (const std::string& a : args) label += a + " ";
        SCOPED_TRACE(label + (c.terminal ? "at a terminal" : "without a terminal"));
        EXPECT_EQ(r.platform.input, c.inputLeft);
        EXPECT_EQ(r.status, 1);
        // Error lines reach the terminal whatever the destinations.
        EXPECT_NE(r.out().find("    1   0000                     FOO\n" + errorLine("ILLEGAL MNEMONIC")),
                  std::string::npos)
            << r.out();
        EXPECT_NE(r.out().find("    3   0000                     BAR\n" + errorLine("ILLEGAL MNEMONIC")),
                  std::string::npos)
            << r.out();
        EXPECT_EQ(r.out().find(plainLine(2, "* after")) != std::string::npos, c.laterLineListed) << r.out();
    }
}

TEST(Listing, LabelFields) {
    // A label in the first column, with or without a colon, and indented only with one.
    EXPECT_EQ(quietListing("ONE\nTWO:\n  THREE: \n"), addressLine(1, "0000", "ONE") +
                                                          addressLine(2, "0000", "TWO:") +
                                                          addressLine(3, "0000", "  THREE: "));
    EXPECT_EQ(quietListing(" LOOP\n"), addressLine(1, "0000", " LOOP") + errorLine("ILLEGAL MNEMONIC"));
    // Comment forms list without an address.
    EXPECT_EQ(quietListing("; c\nLABEL * c\nOTHER ; c\n"),
              plainLine(1, "; c") + plainLine(2, "LABEL * c") + plainLine(3, "OTHER ; c"));
}

// OPT's list controls act as LIST ON and OFF in the LIST ON/OFF listing
// (which starts off), and nowhere else; SPC n lists n blank lines in place of
// its own line.
TEST(Listing, OptAndSpcOfMotorolasAssemblers) {
    const std::string source = " OPT L\n NOP\n OPT NOL\n NOP\n OPT L,S\n NOP\n SPC 2\n NOP\n SPC\n NOP\n";
    auto code = [](unsigned number, const std::string& address) {
        std::string n = std::to_string(number);
        return std::string(5 - n.size(), ' ') + n + "   " + address + "   12" + std::string(15, ' ') +
               " NOP\n";
    };
    Result onOff = assemble(source, {"-q", "--syntax", "motorola", "-LT"});
    EXPECT_EQ(onOff.status, 0);
    EXPECT_EQ(onOff.out(), plainLine(1, " OPT L") + code(2, "0000") + plainLine(5, " OPT L,S") +
                               code(6, "0002") + "\n\n" + code(8, "0003") + "\n" + code(10, "0004"));
    Result full = assemble(source, {"-q", "--syntax", "motorola", "-T"});
    EXPECT_EQ(full.out(), terminalHeading() + plainLine(1, " OPT L") + code(2, "0000") +
                              plainLine(3, " OPT NOL") + code(4, "0001") + plainLine(5, " OPT L,S") +
                              code(6, "0002") + "\n\n" + code(8, "0003") + "\n" + code(10, "0004"));
}

// A macro's SPC lines are listed where its other lines are: not under MACLIST OFF.
TEST(Listing, SpcInAMacroFollowsMaclist) {
    const std::string source = "GAP MACRO\n SPC 2\n ENDM\n GAP\n MACLIST OFF\n GAP\n";
    Result r = assemble(source, {"-q", "--syntax", "motorola", "-T"});
    EXPECT_EQ(r.status, 0);
    // The definition's lines list with the location, as a call line does.
    EXPECT_EQ(r.out(), terminalHeading() + addressLine(1, "0000", "GAP MACRO") +
                           addressLine(2, "0000", " SPC 2") + addressLine(3, "0000", " ENDM") +
                           addressLine(4, "0000", " GAP") + "\n\n" + addressLine(6, "0000", " ENDM") +
                           plainLine(7, " MACLIST OFF") + addressLine(8, "0000", " GAP"));
}

namespace {

// A disk listing with each tab replaced by the blanks up to the next multiple
// of eight columns, as the printer gets it.
std::string tabsAsBlanks(const std::string& disk) {
    std::string out;
    size_t column = 0;
    for (char c : disk) {
        if (c == '\t') {
            do {
                out += ' ';
                ++column;
            } while (column % 8 != 0);
        } else {
            out += c;
            if (c == '\n') column = 0;
            else if (c != '\r') ++column;
        }
    }
    return out;
}

} // namespace

TEST(Listing, DiskIsWhatThePrinterGetsWithItsTabsKept) {
    // The disk's lines are put a text at a time, the printer's a character at
    // a time: both follow the column the same way, so the disk listing with its
    // tabs widened is the printed one, on lines that wrap or do not, with tabs
    // at or near the width, with error lines, texts of many line feeds (a deep
    // top margin) and a line longer than a disk block's share.
    const std::string wrapsAt131 = std::string(1, '*').append(98, '-');
    const std::string wrapsAt132 = std::string(1, '*').append(99, '-');
    const std::string tabsToTheEdge = "*" + std::string(12, '\t') + "x\tx\tx\tx\t\t\t\t";
    const std::string eightColumnTabs(13, '\t'); // from column 32 each goes eight: the 13th wraps
    std::string manyLines;
    for (int i = 0; i < 100; ++i) {
        std::string n = std::to_string(i);
        manyLines.append("\tLDA\t#").append(n).append("\t; a comment\n");
        manyLines.append(wrapsAt131).append("\n");
        manyLines.append("L").append(n).append(" FDB 1,2,3,4,5,6,7,8,9\n");
    }
    const std::string cases[] = {
        " ORG $1000\nSTART LDA #1 ; first\n\tLDB\t,X+\t; tabs\n BNE START\n",
        wrapsAt131 + "\n" + wrapsAt132 + "\n" + wrapsAt132 + "=\n" + tabsToTheEdge + "\n" + eightColumnTabs + "\n",
        " FOO\n BRA FAR\n LDA #$123\n", // error lines: two line feeds in one text
        " TOP 40\n PAGE\n LDA #2\n PW 60\n" + wrapsAt131 + "\n",
        "* " + std::string(1500, 'w') + "\n LDA #3\n",
        " FCC /" + std::string(40, 'c') + "/\n FDB 1,2,3,4,5,6,7,8,9,10\n",
        " PL 12\n" + std::string(30, ';').append("\n") + " END\n",
        manyLines, // over a disk block: what the block holds past a line is from earlier lines
    };
    for (const std::string& source : cases) {
        for (const char* mode : {"", "X"}) {
            SCOPED_TRACE(source.substr(0, 40) + mode);
            Result disk = assemble(source, {std::string("-D") + mode});
            Result printer = assemble(source, {std::string("-P") + mode});
            std::string listed = disk.file("prog.lst");
            EXPECT_NE(listed.find('\t'), std::string::npos);
            EXPECT_EQ(tabsAsBlanks(listed), printer.platform.printed);
        }
    }
}
