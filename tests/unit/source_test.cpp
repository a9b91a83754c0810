#include "TestSupport.h"

#include "core/Assembler.h"
#include "source/CharClass.h"

#include <gtest/gtest.h>

#include <algorithm>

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
