#include "TestSupport.h"

#include "core/Assembler.h"
#include "source/CharClass.h"
#include "source/CharSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

using namespace v6809;
using namespace v6809::test;

TEST(SourceInput, EmptySource) {
    Result r = assemble("");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(quietListing(""), "");
}

TEST(SourceInput, LineEnds) {
    // LF and CR LF both end a line; a CR elsewhere is part of the line.
    EXPECT_EQ(quietListing("* one\r\n* two\n"), plainLine(1, "* one") + plainLine(2, "* two"));
    EXPECT_EQ(quietListing("* a\rb\n"), plainLine(1, "* a\rb"));
    EXPECT_EQ(quietListing("\n\r\n"), plainLine(1, "") + plainLine(2, ""));
}

TEST(SourceInput, LastLineWithoutLineEndIsNotAssembled) {
    EXPECT_EQ(quietListing("* one\n* two"), plainLine(1, "* one"));
}

TEST(SourceInput, Bit7IsCleared) { EXPECT_EQ(quietListing("* \xC1\xE2\n"), plainLine(1, "* Ab")); }

TEST(SourceInput, CtrlZHidesTheRestOfItsBlock) {
    EXPECT_EQ(quietListing("* one\n\x1A* two\n"), plainLine(1, "* one"));
    // Reading goes on with the next 8192-byte block of the file.
    std::string source = "* one\n\x1A";
    source.append(8192 - source.size(), 'x');
    source += "* two\n";
    EXPECT_EQ(quietListing(source), plainLine(1, "* one") + plainLine(2, "* two"));
}

TEST(SourceInput, LineAcrossTheBlockBoundaryIsReadWhole) {
    std::string source;
    while (source.size() < 8180) source += "*\n";
    std::string longLine = "* " + std::string(40, 'y');
    source += longLine + "\n";
    std::string listing = quietListing(source);
    EXPECT_NE(listing.find(plainLine(4091, longLine)), std::string::npos)
        << listing.substr(listing.size() - 300);
}

TEST(SourceInput, ALineReadsTheSameWhereverABlockEnds) {
    // A line that lies whole in its 8192-byte block is copied in one piece, one
    // that runs across the block's end a character at a time: the same lines
    // list and assemble the same with the end of the block at each of their
    // characters. A hundred comment lines in front move the end.
    const std::string body = " LDA #1\r\n* a\rb\n\n\r\n* \xC1\xE2 high\n" + std::string(1, '*').append(62, 's') +
                             "\n" + std::string(1, '*').append(63, 's') + "\n" +
                             std::string(1, '*').append(64, 's') + "\n" +
                             std::string(1, '*').append(LineState::kLineSize - 2, 'f') + "\r\n" +
                             std::string(1, '*').append(LineState::kLineSize - 2, 'f') + "\rx\n" +
                             std::string(1, '*').append(600, 'c') + "\n FCB 1,2,3\r\n LDX #$1234\n* last\n";
    constexpr size_t kPadLines = 100;
    auto run = [&](size_t pad) {
        std::string source;
        for (size_t i = 0; i < kPadLines; ++i) {
            size_t length = pad / kPadLines + (i < pad % kPadLines ? 1 : 0);
            source += std::string(1, '*').append(length - 2, 'p') + "\n";
        }
        EXPECT_EQ(source.size(), pad);
        MemoryPlatform p;
        addFile(p, "prog.asm", source + body);
        Result r = runWith(std::move(p), {"-q", "prog", "-T"});
        // What the body lists, behind the heading and the padding's lines.
        size_t at = terminalHeading().size();
        for (size_t i = 0; i < kPadLines; ++i) at = r.out().find('\n', at) + 1;
        return std::make_pair(r.out().substr(at), r.file("prog.obj"));
    };
    const auto whole = run(2 * kPadLines); // the body well inside the first block
    EXPECT_NE(whole.first.find("LINE TOO LONG"), std::string::npos);
    for (size_t into = 0; into <= body.size(); ++into) {
        SCOPED_TRACE("the block ends " + std::to_string(into) + " characters into the body");
        const auto moved = run(SourceFile::kBlockData - into);
        ASSERT_EQ(moved.first, whole.first);
        ASSERT_EQ(moved.second, whole.second);
    }
}

TEST(SourceInput, OverlongLineIsCutAndReported) {
    std::string text = "* " + std::string(600, 'z');
    MemoryPlatform p;
    addFile(p, "prog.asm", text + "\n* next\n");
    Result r = runWith(std::move(p), {"-q", "prog", "-D"});
    EXPECT_EQ(r.status, 1);
    std::string lst = r.file("prog.lst");
    // The line keeps what fits the 500-byte buffer with its line feed.
    size_t kept = static_cast<size_t>(LineState::kLineSize - 1 - 2);
    EXPECT_EQ(static_cast<size_t>(std::count(lst.begin(), lst.end(), 'z')), kept);
    EXPECT_NE(lst.find("        ***** LINE TOO LONG *****\r\n    2 "), std::string::npos);
    EXPECT_NE(lst.find("\t* next\r\n"), std::string::npos);
}

TEST(SourceInput, AFullLineEndingInCrLfIsNotCut) {
    std::string text = std::string(1, '*').append(LineState::kLineSize - 2, '-'); // 499 characters
    EXPECT_EQ(quietListing(text + "\r\n").find("LINE TOO LONG"), std::string::npos);
    EXPECT_NE(quietListing(text + "x\r\n").find("LINE TOO LONG"), std::string::npos);
    EXPECT_NE(quietListing(text + "\rx\n").find("LINE TOO LONG"), std::string::npos);
}

TEST(CharClass, Helpers) {
    EXPECT_EQ(toUpperChar('a'), 'A');
    EXPECT_EQ(toUpperChar('{'), '{');
    EXPECT_EQ(toUpperChar('@'), '@');
    EXPECT_EQ(toUpperChar('\xE1'), '\xE1');
    EXPECT_EQ(hexDigit(9), '9');
    EXPECT_EQ(hexDigit(10), 'A');
    std::string hex;
    appendHexByte(hex, 0x0A);
    EXPECT_EQ(hex, "0A");
    std::string reply = "abc\nxyz";
    toUpperLine(reply);
    EXPECT_EQ(reply, "ABC\nxyz");
}

TEST(CharClass, DelimitersInsideOneCharacterQuotes) {
    MemoryPlatform p;
    Assembler as(p);
    const char text[] = " FCB ' ',x \n";
    std::copy(text, text + sizeof text - 1, as.line.lineBuffer.begin());
    as.line.scanPtr = 6; // on the blank between the apostrophes
    EXPECT_FALSE(isFieldDelimiter(as.line, ' '));
    as.line.scanPtr = 7; // just past it
    EXPECT_FALSE(isFieldDelimiter(as.line, ' '));
    as.line.scanPtr = 10; // on the blank after x
    EXPECT_TRUE(isFieldDelimiter(as.line, ' '));
    EXPECT_TRUE(isListDelimiter(as.line, ' '));
    as.line.scanPtr = 8;
    EXPECT_TRUE(isListDelimiter(as.line, ','));
    EXPECT_FALSE(isFieldDelimiter(as.line, ','));
    as.line.scanPtr = 0;
    skipBlanks(as.line);
    EXPECT_EQ(as.line.scanPtr, 1);
}

namespace {

constexpr CharSet kDigits = CharSet::range('0', '9');
constexpr CharSet kNotDigitOrColon = ~(kDigits | CharSet::of(":"));
constexpr CharSet kHighOrFeed = CharSet::range('\x80', '\xFF') | CharSet::of("\n");
constexpr CharSet kNulOnly = CharSet::of(std::string_view("\0", 1));
// Characters that differ in one bit, which the search takes two at a time.
constexpr CharSet kPairs = CharSet::of(":;\n*\x1A");

// Where a search of each kind finds Set in text[from, end), the text held in a
// buffer with room behind it.
struct Found {
    size_t padded, exact;
};
template <const CharSet& Set> Found search(const std::string& text, size_t from, size_t end) {
    std::string buffer = text + std::string(16, '\x01');
    const char* p = buffer.data();
    return {static_cast<size_t>(scanUntil<Set>(p + from, p + end) - p),
            static_cast<size_t>(scanUntil<Set, Reads::Exact>(p + from, p + end) - p)};
}

} // namespace

TEST(CharSet, MembersOfCharactersRangesAndComplements) {
    EXPECT_TRUE(kFieldDelimiter.has(' ') && kFieldDelimiter.has('\t') && kFieldDelimiter.has(';') &&
                kFieldDelimiter.has('\n'));
    EXPECT_FALSE(kFieldDelimiter.has(',') || kFieldDelimiter.has('\0'));
    EXPECT_TRUE(kDigits.has('0') && kDigits.has('9'));
    EXPECT_FALSE(kDigits.has('/') || kDigits.has(':'));
    EXPECT_TRUE(kNotDigitOrColon.has('/') && kNotDigitOrColon.has(';') && kNotDigitOrColon.has('\xFF'));
    EXPECT_FALSE(kNotDigitOrColon.has('5') || kNotDigitOrColon.has(':'));
    EXPECT_TRUE(kHighOrFeed.has('\x80') && kHighOrFeed.has('\xFF') && kHighOrFeed.has('\n'));
    EXPECT_FALSE(kHighOrFeed.has('\x7F'));
    EXPECT_TRUE(kNulOnly.has('\0'));
    EXPECT_FALSE(kNulOnly.has('0'));
}

TEST(CharSet, SearchFindsTheFirstMemberBeforeTheEnd) {
    // Sixteen letters, then the members at known places: a step of sixteen
    // characters holds the first ones, the next step the others.
    const std::string letters = "ABCDEFGHIJKLMNOP";
    struct Case {
        const char* what;
        std::string text;
        size_t from, end;
        size_t expected;
    };
    const std::vector<Case> cases = {
        {"at the start", " ABC", 0, 4, 0},
        {"at the last place of a step", letters.substr(0, 15) + ";" + letters, 0, 32, 15},
        {"at the first place of the next step", letters + "\t" + letters, 0, 33, 16},
        {"in the third step", letters + letters + "AB\n", 0, 35, 34},
        {"from within the text", "A B C D", 2, 7, 3},
        {"none: the end", letters + "QRS", 0, 19, 19},
        {"past the end: not taken", letters + "Q;", 0, 17, 17},
        {"an empty range", ";;;", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Found f = search<kFieldDelimiter>(c.text, c.from, c.end);
        EXPECT_EQ(f.padded, c.expected);
        EXPECT_EQ(f.exact, c.expected);
    }
}

TEST(CharSet, SearchOfRangesComplementsAndTheNul) {
    struct Case {
        const char* what;
        Found (*search)(const std::string&, size_t, size_t);
        std::string text;
        size_t expected;
    };
    const std::vector<Case> cases = {
        {"a digit", search<kDigits>, "ABCDEFGHIJKLMNOPQR7", 18},
        {"neither digit nor colon", search<kNotDigitOrColon>, "0123:4567:89012345:6789/", 23},
        {"a byte with bit 7 set", search<kHighOrFeed>,
         "abc\x7F"
         "def\x80",
         7},
        {"the top byte", search<kHighOrFeed>, "0123456789abcdef0123\xFF", 20},
        {"a line feed before a high byte", search<kHighOrFeed>, "ab\ncd\xC1", 2},
        {"the NUL", search<kNulOnly>, std::string("name") + '\0' + "x", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Found f = c.search(c.text, 0, c.text.size());
        EXPECT_EQ(f.padded, c.expected);
        EXPECT_EQ(f.exact, c.expected);
    }
}

// Every range of a text with members at several places: the search agrees
// with a plain walk over the characters, sixteen at a time or one by one.
// The letters of either case, "_" and the characters next to them ("@", "[",
// "`", "{", "/", ":") try the search of letters, digits and "_" and of the rest.
template <const CharSet& Set> void searchAgreesWithAWalk(const std::string& text) {
    for (size_t from = 0; from <= text.size(); ++from)
        for (size_t end = from; end <= text.size(); ++end) {
            size_t walk = from;
            while (walk < end && !Set.has(text[walk])) ++walk;
            Found f = search<Set>(text, from, end);
            ASSERT_EQ(f.padded, walk) << from << ".." << end;
            ASSERT_EQ(f.exact, walk) << from << ".." << end;
        }
}

TEST(CharSet, SearchAgreesWithAWalkOnEveryRange) {
    std::string text = "LDA\t#$12;ab  cdefghijklmnopqrstuvw\nxyz0123456789 ;;ABCDEFGHIJ\tKLMNOPQRSTU";
    searchAgreesWithAWalk<kFieldDelimiter>(text);
    searchAgreesWithAWalk<kPairs>("ab:cd;ef\x0A*gh\x1A+8\x0Bz{\x3B+\x2B*\x2A\x1B\x0E:x");
    std::string names = "azAZ_09@[`{/:\x7F\x1A\xC1\xE1 snd_load_tab10,PCR lab_X9 Zz_`_@";
    for (const std::string& t : {text, names}) {
        SCOPED_TRACE(t);
        searchAgreesWithAWalk<kPlainCharacter>(t);
        searchAgreesWithAWalk<kNotPlain>(t);
    }
    EXPECT_TRUE(kPlainCharacter.has('a') && kPlainCharacter.has('Z') && kPlainCharacter.has('_'));
    EXPECT_FALSE(kPlainCharacter.has('@') || kPlainCharacter.has('[') || kPlainCharacter.has('`') ||
                 kPlainCharacter.has('{') || kPlainCharacter.has('\x7F') || kPlainCharacter.has('\xC1'));
}

TEST(CharSet, CountsOfSeveralSetsInOnePass) {
    // Each text is followed by characters of every set, which are not counted.
    struct Case {
        const char* what;
        std::string text;
        std::array<size_t, 4> expected; // field delimiters, digits, neither digit nor colon, high or feed
    };
    const std::vector<Case> cases = {
        {"nothing", "", {0, 0, 0, 0}},
        {"a line", "LDA #12 ; x\n", {5, 2, 10, 1}},
        {"one step of sixteen", "0123456789:;\x80\xFF\t ", {3, 10, 5, 2}},
        {"more steps than a byte counts, and a part", std::string(5000, '7') + "\n", {1, 5000, 1, 1}},
        {"256 whole steps", std::string(4095, '\xC1') + ":", {0, 0, 4095, 4095}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string buffer = c.text + "\n5\n5\n5\n5\n5\n5\n5\n5";
        const char* p = buffer.data();
        std::array<size_t, 4> counts =
            countIn<kFieldDelimiter, kDigits, kNotDigitOrColon, kHighOrFeed>(p, p + c.text.size());
        EXPECT_EQ(counts, c.expected);
    }
}

TEST(CharSet, SearchOfTheLineStopsAtTheLineFeedBehindTheBuffer) {
    MemoryPlatform p;
    Assembler as(p);
    // A line of 499 characters and its line feed fills the buffer; a stale
    // tail behind a shorter line holds no line feed of its own.
    std::string full(LineState::kLineSize - 1, 'x');
    full += '\n';
    std::copy(full.begin(), full.end(), as.line.lineBuffer.begin());
    EXPECT_EQ(findInLine<kFieldDelimiter>(as.line, 0), LineState::kLineSize - 1);
    as.line.lineBuffer[LineState::kLineSize - 1] = 'x';
    EXPECT_EQ(findInLine<kFieldDelimiter>(as.line, 480), LineState::kLineSize);
    EXPECT_EQ(findInLine<kFieldDelimiter>(as.line, LineState::kLineSize + 3), LineState::kLineSize + 3);
    EXPECT_EQ(findInLine<kFieldDelimiter>(as.line, -2), -2);
}

TEST(AddToValue, CarriesAndBorrows) {
    Value80 v = Value80::fromWide(0x00FF);
    addToValue(v, 1);
    EXPECT_EQ(v.bits, 0x0100u);
    Value80 zero;
    addToValue(zero, -1);
    EXPECT_EQ(zero, Value80::allOnes());
    Value80 same = Value80::fromWide(0x1234);
    addToValue(same, 0);
    EXPECT_EQ(same.bits, 0x1234u);
    Value80 back = Value80::fromWide(0x100);
    addToValue(back, -2);
    EXPECT_EQ(back.bits, 0xFEu);
}

TEST(AddToValue, ACountAddsAsAnyAddend) {
    // A count that is never negative, added on the two halves of the value,
    // gives what the general addition gives: carries into bit 64 and out of
    // bit 79 included.
    using Wide = Value80::Wide;
    auto halves = [](uint64_t high, uint64_t low) { return static_cast<Wide>(high) << 64 | low; };
    const uint64_t ones = ~uint64_t{0};
    struct Case {
        Wide start;
        uint32_t count;
        Wide expected;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0x1234, 3, 0x1237},
        {ones, 1, halves(1, 0)},
        {ones - 1, 5, halves(1, 3)},
        {halves(0xABCD, ones), 0x10, halves(0xABCE, 0xF)},
        {halves(0xFFFF, ones), 1, 0},           // out of bit 79: the value wraps
        {halves(0xFFFF, ones), 255, 254},
        {halves(0x7FFF, ones), 1, halves(0x8000, 0)},
        {ones, 0x7FFFFFFF, halves(1, 0x7FFFFFFE)},
        {halves(0x12, 0x34), 0xFFFFFFFF, halves(0x12, 0x100000033)},
    };
    for (const Case& c : cases) {
        Value80 counted = Value80::fromWide(c.start);
        addCount(counted, c.count);
        EXPECT_EQ(counted.bits, c.expected) << static_cast<uint64_t>(c.start) << " + " << c.count;
        if (c.count <= 0x7FFFFFFF) {
            Value80 added = Value80::fromWide(c.start);
            addToValue(added, static_cast<int32_t>(c.count));
            EXPECT_EQ(added.bits, c.expected) << static_cast<uint64_t>(c.start) << " + " << c.count;
        }
    }
}

namespace {

struct Files {
    std::vector<std::pair<std::string, std::string>> list;
};

Result runFiles(const Files& files, const std::vector<std::string>& args) {
    MemoryPlatform p;
    for (const auto& [name, text] : files.list) addFile(p, name, text);
    return runWith(std::move(p), args);
}

// The first code byte of every listed line that has one, in order, as hex digits.
std::string firstCodeBytes(const std::string& listing) {
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string bytes;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 17 && std::isdigit(static_cast<unsigned char>(line[4])) && hex(line[8]) &&
            hex(line[15]))
            bytes += line.substr(15, 2);
    return bytes;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

} // namespace

TEST(IncludeFiles, FoundAsWrittenThenBesideTheIncluderThenInTheIncludeDirectories) {
    struct Case {
        Files files;
        std::vector<std::string> options;
        std::string found; // the code byte of the file that was read, or the error
    };
    const std::string main = "proj/src/main.asm";
    const Case cases[] = {
        {{{{"io.inc", " FCB 1\n"}, {"proj/src/io.inc", " FCB 2\n"}}}, {}, "01"},
        {{{{"proj/src/io.inc", " FCB 2\n"}, {"lib/io.inc", " FCB 3\n"}}}, {"-I", "lib"}, "02"},
        {{{{"lib/io.inc", " FCB 3\n"}, {"inc/io.inc", " FCB 4\n"}}},
         {"-I", "lib", "--include-dir", "inc"},
         "03"},
        {{{{"inc/io.inc", " FCB 4\n"}}}, {"-Ilib", "--include-dir=inc"}, "04"},
        {{{{"proj/io.inc", " FCB 5\n"}}}, {}, "NON-EXISTENT INCLUDE FILE"},
    };
    for (const Case& c : cases) {
        Files files = c.files;
        files.list.push_back({main, " INCLUDE io.inc\n"});
        std::vector<std::string> args = {"-q", "proj/src/main", "-T"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Result r = runFiles(files, args);
        SCOPED_TRACE(c.found);
        if (c.found.size() == 2)
            EXPECT_NE(r.out().find("    2   0000   " + c.found + " "), std::string::npos) << r.out();
        else
            EXPECT_NE(r.out().find(errorLine(c.found)), std::string::npos) << r.out();
    }
}

TEST(IncludeFiles, ThreeLevelsDeepKeepTheirPlacesForMessagesAndDependencies) {
    // Each include file is found beside the file that includes it; every
    // message names the file the line came from and its own line number.
    Files files = {{
        {"proj/main.asm", "M MACRO\n BAD\n ENDM\n INCLUDE lib/one.inc\n FOO\n"},
        {"proj/lib/one.inc", " INCLUDE two.inc\n BAR\n"},
        {"proj/lib/two.inc", " NOP\n INCLUDE deep/three.inc\n BAZ\n"},
        {"proj/lib/deep/three.inc", " QUX\n M\n"},
    }};
    Result r = runFiles(files, {"-q", "--diagnostics", "--depend", "proj/main.d", "proj/main", "-N"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.platform.errorOutput,
              "proj/lib/deep/three.inc:1:2: error: ILLEGAL MNEMONIC 'QUX'\n"
              "proj/lib/deep/three.inc:2:2: error: ILLEGAL MNEMONIC 'BAD' (in expansion of M)\n"
              "proj/lib/two.inc:3:2: error: ILLEGAL MNEMONIC 'BAZ'\n"
              "proj/lib/one.inc:2:2: error: ILLEGAL MNEMONIC 'BAR'\n"
              "proj/main.asm:5:2: error: ILLEGAL MNEMONIC 'FOO'\n"
              "5 error(s), 0 warning(s)\n");
    EXPECT_EQ(r.file("proj/main.d"),
              "proj/main.obj: proj/main.asm proj/lib/one.inc proj/lib/two.inc proj/lib/deep/three.inc\n");
    // The listing numbers every line read, the empty one behind each include file too.
    // QUX is line 8 (the call of M lists as 9, its two lines as 10 and 11).
    EXPECT_NE(r.out().find("    8   0001                     QUX\n"), std::string::npos) << r.out();
    EXPECT_NE(r.out().find("   13   0001                     BAZ\n"), std::string::npos) << r.out();
    EXPECT_NE(r.out().find("   15   0001                     BAR\n"), std::string::npos) << r.out();
    EXPECT_NE(r.out().find("   17   0001                     FOO\n"), std::string::npos) << r.out();
}

TEST(IncludeFiles, AFileThatWouldIncludeItselfIsRefused) {
    struct Case {
        const char* what;
        Files files;
        std::string bytes; // the code bytes listed, in order
    };
    const Case cases[] = {
        {"directly",
         {{{"prog.asm", " INCLUDE a.inc\n FCB 3\n"}, {"a.inc", " FCB 1\n INCLUDE a.inc\n FCB 2\n"}}},
         "010203"},
        {"through another",
         {{{"prog.asm", " INCLUDE a.inc\n"},
           {"a.inc", " FCB 1\n INCLUDE b.inc\n"},
           {"b.inc", " FCB 2\n INCLUDE a.inc\n"}}},
         "0102"},
        {"the main source", {{{"prog.asm", " FCB 1\n INCLUDE prog.asm\n"}}}, "01"},
        {"on the last line, without a line end",
         {{{"prog.asm", " INCLUDE sub/a.inc\n"}, {"sub/a.inc", " FCB 1\n INCLUDE a.inc"}}},
         "01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = runFiles(c.files, {"-q", "prog", "-T"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(occurrences(r.out(), errorLine("ILLEGAL NESTED INCLUDE")), 1u) << r.out();
        EXPECT_EQ(firstCodeBytes(r.out()), c.bytes) << r.out();
    }
    // Included one after another, not one inside the other, a file is read twice.
    Result twice = runFiles({{{"prog.asm", " INCLUDE a.inc\n INCLUDE a.inc\n"}, {"a.inc", " NOP\n"}}},
                            {"-q", "prog", "-T"});
    EXPECT_EQ(twice.status, 0) << twice.out();
    EXPECT_EQ(occurrences(twice.out(), "   12                NOP"), 2u) << twice.out();
}

TEST(IncludeFiles, SixteenLevelsDeepAndNoMore) {
    // f1 includes f2, and so on; the INCLUDE in f16 would open a 17th level.
    Files files = {{{"prog.asm", " INCLUDE f1.inc\n FCB $FF\n"}}};
    for (int k = 1; k <= 17; ++k) {
        auto file = [](int n) { return std::string("f").append(std::to_string(n)).append(".inc"); };
        std::string name = file(k), next = file(k + 1);
        files.list.push_back(
            {name,
             std::string(" FCB ").append(std::to_string(k)).append("\n INCLUDE ").append(next).append("\n")});
    }
    Result r = runFiles(files, {"-q", "--keep-object", "prog", "-ET"});
    EXPECT_EQ(r.status, 1);
    // Line 2 of f16: its INCLUDE is the 33rd line read (two a file, the first in prog.asm).
    EXPECT_EQ(r.out(),
              "   33   0010                     INCLUDE f17.inc\n" + errorLine("ILLEGAL NESTED INCLUDE"));
    const std::vector<uint8_t>& obj = r.platform.files["prog.obj"];
    // The code records of FCB 16, the deepest file's, and of FCB $FF after the INCLUDE.
    for (std::vector<uint8_t> code :
         {std::vector<uint8_t>{0x01, 0x01, 0x10}, std::vector<uint8_t>{0x01, 0x01, 0xFF}})
        EXPECT_NE(std::search(obj.begin(), obj.end(), code.begin(), code.end()), obj.end());
}

TEST(IncludeFiles, EndEndsOnlyTheFileItStandsIn) {
    Files files = {{{"prog.asm", " INCLUDE a.inc\n FCB 4\n END\n FCB 9\n"},
                    {"a.inc", " FCB 1\n INCLUDE b.inc\n FCB 3\n"},
                    {"b.inc", " FCB 2\n END\n FCB 9\n"}}};
    Result r = runFiles(files, {"-q", "prog", "-T"});
    EXPECT_EQ(r.status, 0) << r.out();
    EXPECT_EQ(firstCodeBytes(r.out()), "01020304");
}
