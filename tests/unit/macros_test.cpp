// The limits of macro definitions and calls: the last value that works and the
// first that does not.
#include "TestSupport.h"
#include "object/ObjectReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace v6809;
using namespace v6809::test;

namespace {

// Formal names a0, b0, ..., z0, a1, ...: two characters each, all different.
std::string formalName(int i) {
    return std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i / 26);
}

std::string formalList(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list.append(i == 0 ? "" : ",").append(formalName(i));
    return list;
}

// The pass-2 listing of `source`, with its error lines.
std::string listing(const std::string& source) { return quietListing(source); }

} // namespace

TEST(Macros, AtMost126FormalParameters) {
    // The 126th formal takes the 126th argument.
    std::string arguments;
    for (int i = 0; i < 125; ++i) arguments += "7,";
    arguments += "9";
    std::string fits = listing("M MACRO " + formalList(126) + "\n FCB " + formalName(125) + "\n ENDM\n M " +
                               arguments + "\n");
    EXPECT_EQ(fits.find("*****"), std::string::npos) << fits;
    EXPECT_NE(fits.find("   09                FCB 9\n"), std::string::npos) << fits;
    // A 127th is refused on the MACRO line and stays a word of the body.
    std::string refused = listing(formalName(126) + " EQU 5\nM MACRO " + formalList(127) + "\n FCB " +
                                  formalName(126) + "\n ENDM\n M\n");
    EXPECT_NE(refused.find(errorLine("TOO MANY MACRO PARAMETERS")), std::string::npos) << refused;
    EXPECT_NE(refused.find("   05                FCB " + formalName(126) + "\n"), std::string::npos)
        << refused;
}

TEST(Macros, ArgumentTextOfAtMost252Characters) {
    const std::string body = "M MACRO A\n FCB 1\n ENDM\n";
    std::string fits = listing(body + " M " + std::string(252, '1') + "\n");
    EXPECT_EQ(fits.find("*****"), std::string::npos) << fits;
    EXPECT_NE(fits.find("   01                FCB 1\n"), std::string::npos);
    std::string refused = listing(body + " M " + std::string(253, '1') + "\n");
    EXPECT_NE(refused.find(errorLine("MACRO ARGUMENTS TOO LONG")), std::string::npos) << refused;
    EXPECT_EQ(refused.find("FCB 1\n", refused.find("ENDM")), std::string::npos) << "the call is not expanded";
}

TEST(Macros, AnExpandedLineIsCutAtTheLineBuffer) {
    // A comment with the argument twice: 1 + 2 x 249 = 499 characters fit, 1 + 2 x 250 do not.
    const std::string body = "M MACRO A\n*A|A\n ENDM\n";
    std::string fits = listing(body + " M " + std::string(249, 'x') + "\n");
    EXPECT_EQ(fits.find("*****"), std::string::npos) << fits.substr(0, 300);
    std::string cut = listing(body + " M " + std::string(250, 'x') + "\n");
    EXPECT_NE(cut.find(errorLine("LINE TOO LONG")), std::string::npos) << cut.substr(0, 300);
}

TEST(Macros, EveryFieldOfALineGetsItsRecord) {
    // No staging buffer caps the records of a line: 120 low-byte fields, 120 records.
    std::string source = "L NOP\n FCB <L";
    for (int i = 1; i < 120; ++i) source += ",<L";
    MemoryPlatform p;
    addFile(p, "prog.asm", source + "\n");
    Result r = runWith(std::move(p), {"-q", "prog"});
    ASSERT_EQ(r.status, 0) << r.out();
    objfile::ObjectFile file;
    objfile::ReadError error;
    ASSERT_TRUE(objfile::readObjectFile(r.platform.files["prog.obj"], file, error));
    size_t records = 0;
    for (const objfile::Record& rec : file.records)
        records += rec.type == objfile::RecordType::SectionRelocation;
    EXPECT_EQ(records, 120u);
}
