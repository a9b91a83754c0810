/*
 * Runs the assembler from its command line down to the files it writes, on an in-memory platform
 * that can also make files read-only or cut writes short. Most tests pass arguments or prompt
 * answers to runWith and then examine the exit status, the terminal output and the files left on
 * the returned platform. A few call the parser or the filename helpers directly, where the
 * settings or a name are the result of interest. Expected terminal output is often compared as a
 * whole, so the order of sign-on, command list, pass 1 errors, banner, listing and summary is part
 * of what is checked.
 */
#include "TestSupport.h"

#include "core/Assembler.h"
#include "driver/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace v6809;
using namespace v6809::test;

namespace {

// With the default empty text the run has nothing to assemble, which suits tests that only care
// about names and options. The result must be moved into runWith if the platform was changed
// first.
MemoryPlatform withSource(const std::string& name, const std::string& text = "") {
    MemoryPlatform p;
    addFile(p, name, text);
    return p;
}

} // namespace

TEST(CommandLine, SourceNameAloneListsErrorsToTheTerminal) {
    Result r = runWith(withSource("prog.asm"), {"prog"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.platform.exists("prog.obj"));
    // The whole output is compared, so any extra or reordered line fails the test.
    EXPECT_EQ(r.out(), kSignOn + kCommandList + banner("prog.asm", "prog.obj") + terminalSummary(0, 0));
}

TEST(CommandLine, ObjectNameAndDiskListingWithDirectoryAndCrossReference) {
    // In -DX,list the D selects the disk, X adds the cross reference, and the text after the comma
    // is the listing directory.
    Result r = runWith(withSource("prog.s"), {"prog.s", "out", "-DX,list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.platform.exists("out.obj"));
    // prog.s already has an extension, so .asm must not be appended to it.
    EXPECT_FALSE(r.platform.exists("prog.s.asm"));
    ASSERT_TRUE(r.platform.exists("list/out.lst"));
    // Full listing to disk: the banner and the summary also go into the file.
    std::string lst = r.file("list/out.lst");
    // Lines in the disk listing end in CR LF, while terminal text uses a bare newline.
    EXPECT_NE(lst.find("Input  Filename : prog.s\r\n"), std::string::npos);
    EXPECT_NE(lst.find("Output Filename : out.obj\r\n"), std::string::npos);
}

TEST(CommandLine, BackslashDirectoryIsJoinedWithSlash) {
    Result r = runWith(withSource("prog.asm"), {"prog", "-D,C:\\LIST"});
    EXPECT_TRUE(r.platform.exists("C:/LIST/prog.lst")) << r.out();
}

TEST(CommandLine, Refusals) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
        int status;
    };
    // In the first case prog becomes prog.asm, and the second name keeps the extension it has, so
    // the two coincide.
    const Case cases[] = {
        {{"prog", "prog.asm"}, "Input and Output Filenames are Indentical\n", 1},
        {{"-q"}, "No Input Filename\n", 1},
        {{"missing"}, "Can't Find File : missing.asm \n", 1},
        // A name field holds 49 characters and its terminator.
        {{"prog", "-D," + std::string(50, 'd')},
         "Listing Directory Too Long : " + std::string(50, 'd') + "\n",
         1},
    };
    // The counterpart to the last case: a directory of 49 characters just fits and the run
    // succeeds.
    EXPECT_EQ(runWith(withSource("prog.asm"), {"prog", "-D," + std::string(49, 'd')}).status, 0);
    for (const Case& c : cases) {
        Result r = runWith(withSource("prog.asm"), c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.out().find(c.message), std::string::npos) << r.out();
        // The summary line is missing, so the refusal came before the assembly was finished.
        EXPECT_EQ(r.out().find("Lines Assembled"), std::string::npos);
    }
}

TEST(CommandLine, QuietOptionDropsTheSignOnAndTerminalBannerAndSummary) {
    Result r = runWith(withSource("prog.asm"), {"-q", "prog"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out(), "");
}

TEST(CommandLine, ObjectFileThatCannotBeCreated) {
    MemoryPlatform derived = withSource("prog.asm");
    derived.readOnlyPaths = {"prog.obj"};
    Result r = runWith(std::move(derived), {"prog"});
    EXPECT_EQ(r.status, 1);
    // The message has a blank before the newline when the object name was derived from the source
    // name, and none when it was given on the command line, as the second half expects.
    EXPECT_EQ(r.out(), kSignOn + "Can't Create Object File \n" + "\nSystem Error.  Disk May Be Full\n\n");

    MemoryPlatform given = withSource("prog.asm");
    given.readOnlyPaths = {"out.obj"};
    r = runWith(std::move(given), {"prog", "out"});
    EXPECT_EQ(r.out(), kSignOn + "Can't Create Object File\n" + "\nSystem Error.  Disk May Be Full\n\n");
}

TEST(CommandLine, ListingFileThatCannotBeCreatedStopsBeforeAssembling) {
    MemoryPlatform p = withSource("prog.asm");
    p.readOnlyPaths = {"prog.lst"};
    Result r = runWith(std::move(p), {"prog", "-D"});
    EXPECT_EQ(r.status, 1);
    // Neither the command list nor a banner appears, which shows that the run ended before pass 1.
    EXPECT_EQ(r.out(),
              kSignOn + "Can't Create Disk Listing File\n" + "\nSystem Error.  Disk May Be Full\n\n");
}

TEST(CommandLine, UnknownOptionLetters) {
    struct Case {
        std::string option;
        std::string reported; // the character after the message
    };
    // With -E alone the character reported is the one at the end of the option, a NUL. It is built
    // as a one-character string because a literal "\0" would convert to an empty string and the
    // check would then not look for the NUL.
    const Case cases[] = {
        {"-Z", "Z"},
        {"-E", std::string(1, '\0')},
        {"-LD,dir", ","},
        {"-PQ", "Q"},
    };
    for (const Case& c : cases) {
        Result r = runWith(withSource("prog.asm"), {"prog", "x", c.option});
        // An unknown letter is only reported; the assembly goes on and writes its object file.
        EXPECT_EQ(r.status, 0) << c.option;
        EXPECT_NE(r.out().find("Unknown Command Line Option : " + c.reported + "\n"), std::string::npos)
            << c.option << r.out();
        EXPECT_TRUE(r.platform.exists("x.obj"));
    }
}

// The listing name comes from the object name x. After -LD the comma is an unknown letter and
// x.lst stays in place; after -ED the same text is taken as the directory.
TEST(CommandLine, DirectoryAfterLdIsNotTakenButAfterEdIs) {
    Result ld = runWith(withSource("prog.asm"), {"prog", "x", "-LD,dir"});
    EXPECT_TRUE(ld.platform.exists("x.lst"));
    EXPECT_FALSE(ld.platform.exists("dir/x.lst"));
    Result ed = runWith(withSource("prog.asm"), {"prog", "x", "-ED,dir"});
    EXPECT_TRUE(ed.platform.exists("dir/x.lst"));
}

TEST(CommandLine, OptionTable) {
    struct Case {
        std::vector<std::string> args;
        ListingMode mode;
        uint8_t destinations;
        bool crossReference;
    };
    // Letters count in either case. -N leaves no destination at all, -LQ falls back to the
    // terminal, and both an unknown letter and a third argument without a dash keep the default of
    // errors to the terminal.
    const Case cases[] = {
        {{"prog"}, ListingMode::ErrorsOnly, dest::Terminal, false},
        {{"prog", "-n"}, ListingMode::None, 0, false},
        {{"prog", "-t"}, ListingMode::Full, dest::Terminal, false},
        {{"prog", "-PX"}, ListingMode::Full, dest::Printer, true},
        {{"prog", "-Dx"}, ListingMode::Full, dest::Disk, true},
        {{"prog", "-EP"}, ListingMode::ErrorsOnly, dest::Printer, false},
        {{"prog", "-et"}, ListingMode::ErrorsOnly, dest::Terminal, false},
        {{"prog", "-LT"}, ListingMode::ListOnOff, dest::Terminal, false},
        {{"prog", "-LPX"}, ListingMode::ListOnOff, dest::Printer, true},
        {{"prog", "-LDX"}, ListingMode::ListOnOff, dest::Disk, true},
        {{"prog", "-LQ"}, ListingMode::ListOnOff, dest::Terminal, false},
        {{"prog", "-Y"}, ListingMode::ErrorsOnly, dest::Terminal, false},
        {{"prog", "out", "-T"}, ListingMode::Full, dest::Terminal, false},
        {{"prog", "out", "notanoption"}, ListingMode::ErrorsOnly, dest::Terminal, false},
    };
    for (const Case& c : cases) {
        MemoryPlatform p = withSource("prog.asm");
        // The parser is called on its own here, so the settings can be read before any pass has
        // run. The assembler uses the platform p, which therefore has to outlive it.
        Assembler as(p);
        as.run.args = c.args;
        ASSERT_EQ(parseCommandLine(as), SetupResult::Ready);
        EXPECT_EQ(as.settings.listingMode, c.mode) << c.args.back();
        EXPECT_EQ(as.settings.listingDestinations, c.destinations) << c.args.back();
        EXPECT_EQ(as.settings.crossReference, c.crossReference) << c.args.back();
    }
}

TEST(CommandLine, LeftoverArgumentsAnswerAsk) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> answers;
    };
    // The option is looked for after the source name or after the object name. What follows it
    // becomes the list of answers, in order; without an option the list begins at the argument
    // that was tested for one.
    const Case cases[] = {
        {{"prog", "out", "-T", "1", "2"}, {"1", "2"}},
        {{"prog", "-T", "3"}, {"3"}},
        {{"prog", "out", "7", "8"}, {"7", "8"}}, // not an option: stays the current argument
        {{"prog"}, {}},
    };
    for (const Case& c : cases) {
        MemoryPlatform p = withSource("prog.asm");
        Assembler as(p);
        as.run.args = c.args;
        ASSERT_EQ(parseCommandLine(as), SetupResult::Ready);
        EXPECT_EQ(as.settings.askAnswers, c.answers);
    }
}

TEST(CommandLine, TheSourceIsNeverOverwritten) {
    // A backslash is no separator for extensions: ..\src\prog has one, and its
    // object name is cut at the first period.
    Result backslash = runWith(withSource("..\\src\\prog", " NOP\n"), {"-q", "..\\src\\prog"});
    EXPECT_EQ(backslash.status, 0) << backslash.out();
    EXPECT_EQ(backslash.file("..\\src\\prog"), " NOP\n");
    // The first period of ..\src\prog is its first character, so nothing remains in front of the
    // new extension.
    EXPECT_TRUE(backslash.platform.exists(".obj"));
    // A source named like its own object file is refused.
    Result named = runWith(withSource("prog.obj", " NOP\n"), {"prog.obj"});
    EXPECT_EQ(named.status, 1);
    EXPECT_NE(named.out().find("Input and Output Filenames are Indentical\n"), std::string::npos);
    EXPECT_EQ(named.file("prog.obj"), " NOP\n");
    // So is a listing that would replace the source.
    Result listing = runWith(withSource("prog.lst", " NOP\n"), {"prog.lst", "prog", "-D"});
    EXPECT_EQ(listing.status, 1);
    EXPECT_EQ(listing.file("prog.lst"), " NOP\n");
    Result fine = runWith(withSource("prog.lst", " NOP\n"), {"-q", "prog.lst", "x", "-D"});
    EXPECT_EQ(fine.status, 0);
    EXPECT_EQ(fine.file("prog.lst"), " NOP\n");
}

TEST(CommandLine, NamesLongerThanTheirFieldAreRefused) {
    std::string longName(47, 'a'); // 47 + ".asm" does not fit 49 characters
    Result r = runWith(withSource(longName + ".asm"), {longName});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out().find("Filename Too Long : " + longName + ".asm\n"), std::string::npos) << r.out();
    // The source is the only file, so the refusal came before any output was created.
    EXPECT_EQ(r.platform.files.size(), 1u);

    std::string fits(45, 'b'); // 45 + ".asm" is 49
    Result ok = runWith(withSource(fits + ".asm"), {fits, "-q"});
    EXPECT_EQ(ok.status, 0) << ok.out();
}

TEST(SetExtension, AddsOnlyWhereNoExtensionIsSeen) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // Only a period after the last slash counts. A backslash does not separate, so the periods of
    // ..\src count as an extension, and so does the leading one of .hidden. An empty name still
    // gets .asm.
    const Case cases[] = {
        {"prog", "prog.asm"},
        {"prog.s", "prog.s"},
        {"dir.x/prog", "dir.x/prog.asm"},
        {"..\\src\\prog", "..\\src\\prog"},
        {".hidden", ".hidden"},
        {"", ".asm"},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        setExtension(name, "asm");
        EXPECT_EQ(name, c.expected);
    }
}

TEST(ListingName, FromTheObjectNameAndDirectory) {
    // A null directory means none was asked for, and the listing keeps the path of the object
    // file. With a directory, the object's own path and drive prefix are dropped.
    std::string dir = "list", backslashed = "c:\\list\\", empty;
    EXPECT_EQ(makeListingName("out.obj", nullptr), "out");
    EXPECT_EQ(makeListingName("../build/out.obj", nullptr), "../build/out");
    EXPECT_EQ(makeListingName("sub/out.obj", &dir), "list/out");
    // Backslashes become slashes, and the separator at the end of the directory is not doubled.
    EXPECT_EQ(makeListingName("a\\b.obj", &backslashed), "c:/list/b");
    EXPECT_EQ(makeListingName("C:x.obj", &dir), "list/x");
    // The part after the last slash is a.b\q.obj. It is cut at its first period, which leaves a,
    // so the backslash behind that period plays no role.
    EXPECT_EQ(makeListingName("../obj/a.b\\q.obj", &dir), "list/a");
    EXPECT_EQ(makeListingName("out.obj", &empty), "out"); // the current directory, not the root
}

TEST(Prompts, AnsweredThroughStandardInput) {
    MemoryPlatform p = withSource("prog.asm");
    // The answers in order: x is refused and asked again, "d, out" chooses the disk with directory
    // out, y asks for the cross reference, prog is the source, and the empty line accepts the
    // derived object name.
    p.input = "x\nd, out\ny\nprog\n\n";
    Result r = runWith(std::move(p), {});
    EXPECT_EQ(r.status, 0) << r.out();
    std::string expected =
        kSignOn + "Listing Destination  (N, T, D, E, L, P, <CR> = N) : " + "Illegal Listing Destination\n" +
        "Listing Destination  (N, T, D, E, L, P, <CR> = N) : " +
        "Generate Cross Reference ? (Y/N  <CR> = No) : " + "\n\n" +
        "Input  Filename : " + "Output Filename : ";
    // Only the beginning is compared, as the output of the assembly itself follows the prompts.
    EXPECT_EQ(r.out().substr(0, expected.size()), expected);
    EXPECT_TRUE(r.platform.exists("out/prog.lst"));
    EXPECT_TRUE(r.platform.exists("prog.obj"));
}

TEST(Prompts, SecondDestinationAndReasking) {
    MemoryPlatform p = withSource("prog.asm");
    // E asks for its destination; a missing source and equal names ask again.
    p.input = "e\nq\np\nnone\n\nprog\nprog.asmx\nprog\nout\n";
    Result r = runWith(std::move(p), {});
    EXPECT_EQ(r.status, 0) << r.out();
    const std::string& o = r.out();
    EXPECT_NE(o.find("Error Only Listing Destination  (T, D, P, <CR> = T) : Illegal Listing Destination\n"),
              std::string::npos);
    EXPECT_NE(o.find("Can't Find File : none.asm \n"), std::string::npos);
    EXPECT_NE(o.find("Input and Output Filename are the Same\n"), std::string::npos);
    EXPECT_EQ(o.find("Generate Cross Reference"), std::string::npos); // errors only: no question
    EXPECT_TRUE(r.platform.exists("out.obj"));
}

TEST(Prompts, EndOfInputAtEveryPromptStopsTheRun) {
    struct Case {
        const char* input;
        const char* lastPrompt;
    };
    // Each input answers all prompts but the last one named, so the end of input is met at that
    // very prompt.
    const Case cases[] = {
        {"", "Listing Destination  (N, T, D, E, L, P, <CR> = N) : "},
        {"e\n", "Error Only Listing Destination  (T, D, P, <CR> = T) : "},
        {"l\n", "LIST ON/OFF Listing Destination  (T, D, P, <CR> = T) : "},
        {"d\n", "Generate Cross Reference ? (Y/N  <CR> = No) : "},
        {"t\n", "Input  Filename : "},
        {"t\nprog\n", "Output Filename : "},
    };
    for (const Case& c : cases) {
        MemoryPlatform p = withSource("prog.asm");
        p.input = c.input;
        Result r = runWith(std::move(p), {});
        EXPECT_EQ(r.status, 1) << c.lastPrompt;
        std::string ending = std::string(c.lastPrompt) + "\nEnd of Standard Input : Assembly Not Started\n";
        // Taking the smaller of the two sizes keeps the start position from wrapping below zero
        // when the output is shorter than expected. Then the whole output is compared and the test
        // fails instead of throwing.
        EXPECT_EQ(r.out().substr(r.out().size() - std::min(r.out().size(), ending.size())), ending);
        EXPECT_FALSE(r.platform.exists("prog.obj")) << c.lastPrompt;
    }
}

TEST(Driver, ErrorsAreCountedInPassTwoOnly) {
    Result r = assemble(" FOO\n BAR\n");
    EXPECT_EQ(r.status, 1);
    // Pass 1 shows the error lines too, but the summary counts pass 2.
    std::string line1 = "    1   0000                     FOO\n" + errorLine("ILLEGAL MNEMONIC");
    std::string line2 = "    2   0000                     BAR\n" + errorLine("ILLEGAL MNEMONIC");
    // The same error lines stand on both sides of the banner: pass 1 prints before it, pass 2
    // after it.
    EXPECT_EQ(r.out(), kSignOn + kCommandList + line1 + line2 + banner("prog.asm", "prog.obj") + line1 +
                           line2 + terminalSummary(2, 2));
}

TEST(Driver, QuietModeShowsNoPassOneErrors) {
    Result r = runWith(withSource("prog.asm", " FOO\n"), {"-q", "prog"});
    EXPECT_EQ(r.status, 1);
    // -q does not silence errors. Those of pass 2 still reach the terminal, once each, without
    // banner or summary.
    EXPECT_EQ(r.out(), "    1   0000                     FOO\n" + errorLine("ILLEGAL MNEMONIC"));
}

// State kept from the first run, such as symbols, counters or page numbers, would show up as a
// difference in the second. The comparison covers the files as well as the terminal output.
TEST(Driver, TwoAssembliesInOneProcessAreIdentical) {
    std::string source = "START\n FOO 1\n* note\n";
    Result a = assemble(source, {"-T"});
    Result b = assemble(source, {"-T"});
    EXPECT_EQ(a.out(), b.out());
    EXPECT_EQ(a.platform.files, b.platform.files);
}

TEST(Driver, SummaryToDiskGetsASecondFormFeedOnEvenPages) {
    // The heading of pass 2 is page 1, so the next page number is 2 at the end.
    Result r = assemble("", {"-D"});
    std::string lst = r.file("prog.lst");
    ASSERT_GE(lst.size(), 2u);
    EXPECT_EQ(lst.substr(lst.size() - 2), "\f\f");
    // Errors only: no heading was written, page 1 is next, one form feed.
    Result e = assemble("", {"-ED"});
    std::string errorsOnly = e.file("prog.lst");
    ASSERT_GE(errorsOnly.size(), 3u);
    // The CR LF in front proves that there is a single form feed and not the second of two.
    EXPECT_EQ(errorsOnly.substr(errorsOnly.size() - 3), "\r\n\f");
}

// -q concerns the terminal only; the listing file still gets its banner and summary.
TEST(Driver, QuietModeStillWritesBannerAndSummaryToDisk) {
    MemoryPlatform p = withSource("prog.asm");
    Result r = runWith(std::move(p), {"-q", "prog", "-ED"});
    EXPECT_EQ(r.out(), "");
    std::string lst = r.file("prog.lst");
    EXPECT_NE(lst.find("Vantorell 6809 Macro Assembler"), std::string::npos);
    EXPECT_NE(lst.find("Lines Assembled :  0"), std::string::npos);
}

TEST(Driver, ShortWriteToTheListingFileIsADiskFailure) {
    std::string source;
    for (int i = 0; i < 400; ++i) source += "* a comment line that fills the listing file quickly\n";
    MemoryPlatform p = withSource("prog.asm", source);
    // The source alone is 400 * 53 = 21200 bytes, so a full listing runs far past the 1000 that
    // can be written.
    p.writeBudget["prog.lst"] = 1000;
    Result r = runWith(std::move(p), {"prog", "-D"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out().find("\nSystem Error.  Disk May Be Full\n\n"), std::string::npos);
    // A run that could not write its listing must not end with a summary that looks like success.
    EXPECT_EQ(r.out().find("Lines Assembled"), std::string::npos);
}

TEST(Driver, ShortWriteToTheObjectFileIsADiskFailure) {
    std::string source;
    // 100 lines of 200 characters make 20000 code bytes against a budget of 5000.
    for (int i = 0; i < 100; ++i) source += " FCC /" + std::string(200, 'o') + "/\n";
    MemoryPlatform p = withSource("prog.asm", source);
    p.writeBudget["prog.obj"] = 5000;
    Result r = runWith(std::move(p), {"-q", "prog"});
    EXPECT_EQ(r.status, 1);
    // The failure message appears even with -q, and it is the only output.
    EXPECT_EQ(r.out(), "\nSystem Error.  Disk May Be Full\n\n");
}

TEST(LongOptions, HelpVersionAndUnknown) {
    Result help = runWith(withSource("prog.asm"), {"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so the usage text has to come first, with
    // no sign-on ahead of it.
    EXPECT_EQ(help.out().rfind("Usage: v6809 [-q] [LONG OPTION ...] SOURCE", 0), 0u) << help.out();
    EXPECT_FALSE(help.platform.exists("prog.obj"));

    Result version = runWith(withSource("prog.asm"), {"-q", "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out(), "v6809 4.00f\n");

    Result unknown = runWith(withSource("prog.asm"), {"--frobnicate", "prog"});
    EXPECT_EQ(unknown.status, 1);
    // This complaint goes to the error stream, unlike the refusals of the older options, which
    // appear in the normal output.
    EXPECT_EQ(unknown.platform.errorOutput, "v6809: unknown option --frobnicate (see v6809 --help)\n");
    EXPECT_FALSE(unknown.platform.exists("prog.obj"));
}

TEST(LongOptions, RefusedDefines) {
    const std::string longName(33, 'N'); // a symbol name has 32 significant characters
    // The reasons in turn: a name starting with a digit, a G that is no digit, a value missing
    // after the equals sign, a plus sign inside a name, and a name one character over the limit.
    for (const std::string& bad :
         {std::string("1X=2"), std::string("X=12G"), std::string("X="), std::string("A+B"), longName}) {
        Result r = runWith(withSource("prog.asm"), {"--define", bad, "prog"});
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_NE(r.platform.errorOutput.find("--define"), std::string::npos) << bad;
        EXPECT_FALSE(r.platform.exists("prog.obj")) << bad;
    }
}

TEST(LongOptions, DefineValuesInEveryNumberForm) {
    // FDB of each symbol, read back from the listing's code field as hexadecimal pairs.
    std::string source = " FDB A\n FDB B\n FDB C\n FDB D\n FDB E\n FDB F\n";
    // Both spellings are used, with the definition as the next argument and after an equals sign.
    // $1F, 1FH and 0x1f are all 31, %101 is 5, -2 becomes FFFE in 16 bits, and F without a value
    // is 1.
    Result r = runWith(withSource("prog.asm", source),
                       {"-q", "--define", "A=$1F", "--define=B=1FH", "--define", "C=0x1f", "--define",
                        "D=%101", "--define", "E=-2", "--define", "F", "prog", "-T"});
    // Status 0 shows that all six symbols were defined, since an undefined one would count as an
    // error.
    EXPECT_EQ(r.status, 0) << r.out();
    for (const char* word : {"001F", "001F", "001F", "0005", "FFFE", "0001"})
        EXPECT_NE(r.out().find(std::string("   ") + word + " "), std::string::npos) << word;
}

TEST(LongOptions, DependencyRuleNamesTheIncludeFiles) {
    MemoryPlatform p = withSource("prog.asm", " INCLUDE inc/a.asm\n INCLUDE b.asm\n END\n");
    addFile(p, "inc/a.asm", " NOP\n");
    addFile(p, "lib/b.asm", " NOP\n");
    // inc/a.asm is found under its own name, while b.asm exists only in lib and needs the search
    // directory.
    Result r = runWith(std::move(p), {"-q", "--include-dir", "lib", "--depend", "prog.d", "prog", "out"});
    EXPECT_EQ(r.status, 0) << r.out();
    // The rule names the path under which each file was found, hence lib/b.asm, with the main
    // source first and the includes in the order they are read.
    EXPECT_EQ(r.file("prog.d"), "out.obj: prog.asm inc/a.asm lib/b.asm\n");

    Result self = runWith(withSource("prog.asm"), {"-q", "--depend", "prog.asm", "prog"});
    EXPECT_EQ(self.status, 1);
    // The source was empty to begin with, so it must still be empty; a rule written over it would
    // show here.
    EXPECT_EQ(self.file("prog.asm"), "");
}

TEST(LongOptions, AnAbsoluteIncludeNameIsNotSearched) {
    MemoryPlatform p = withSource("prog.asm", " INCLUDE /x.asm\n");
    // The file exists under both ways of joining lib and /x.asm, so the error can only mean that
    // the directory was not tried.
    addFile(p, "lib//x.asm", " NOP\n");
    addFile(p, "lib/x.asm", " NOP\n");
    Result r = runWith(std::move(p), {"-q", "--include-dir", "lib", "prog", "-ET"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out().find("NON-EXISTENT INCLUDE FILE"), std::string::npos) << r.out();
}

TEST(Driver, LinesBeyondSixteenBitsKeepTheirOrder) {
    // LATER stands on line 65,538, whose low 16 bits (2) are below nothing: the
    // reference on line 1 must still be a forward one in pass 2, so that the
    // instruction keeps the extended form pass 1 gave it and no label moves.
    std::string source = " LDA LATER\n";
    for (int i = 0; i < 65536; ++i) source += " NOP\n";
    source += "LATER EQU $10\nAFTER NOP\n";
    Result r = runWith(withSource("prog.asm", source), {"-q", "prog", "-ET"});
    EXPECT_EQ(r.status, 0) << r.out().substr(0, 400);
    const std::vector<uint8_t>& obj = r.platform.files["prog.obj"];
    // The first code record: 01 03 B6 00 10, behind the section and location records.
    const std::vector<uint8_t> first = {0x01, 0x03, 0xB6, 0x00, 0x10};
    // The value $10 would fit the direct form, 96 10, in two bytes; finding B6 00 10 proves that
    // the three-byte form was kept. A search is used because other records come first.
    EXPECT_NE(std::search(obj.begin(), obj.end(), first.begin(), first.end()), obj.end());
}

TEST(Driver, TheListingAndTheSummaryShowTheFullLineNumber) {
    std::string source;
    for (int i = 0; i < 100001; ++i) source += "*\n";
    source += " FOO\n";
    Result r = runWith(withSource("prog.asm", source), {"-q", "prog", "-ET"});
    // Six digits move the code field on by one column, and the TAB to column 40.
    EXPECT_EQ(r.out(), "100002   0000" + std::string(27, ' ') + " FOO\n" + errorLine("ILLEGAL MNEMONIC"));
    Result d = runWith(withSource("prog.asm", source), {"-q", "prog", "-ED"});
    EXPECT_NE(d.file("prog.lst").find("Lines Assembled :  100002 "), std::string::npos);
}
