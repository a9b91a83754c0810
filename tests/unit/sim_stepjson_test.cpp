// v6809run --step-json on MemoryPlatform: one instruction for each JSON line,
// the input's members kept as they came, "final" with the listed and the
// written addresses, "cycles"; memory not listed is 0 for every vector; faults
// of a line stop the run, undefined instructions do not.
#include "TestSupport.h"
#include "sim/RunTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace v6809;
using namespace v6809::test;

namespace {

struct StepRun {
    MemoryPlatform platform;
    int status = -1;
};

StepRun stepJson(const std::string& vectors, bool fromStandardInput = false) {
    StepRun r;
    if (fromStandardInput) {
        r.platform.input = vectors;
        r.status = sim::runSimulator(r.platform, {"--step-json", "-"});
    } else {
        addFile(r.platform, "v.jsonl", vectors);
        r.status = sim::runSimulator(r.platform, {"--step-json=v.jsonl"});
    }
    return r;
}

// The state of a vector with PC $1000 (4096), S $0200 (512), CC $50 (80).
std::string state(const std::string& registers, const std::string& ram) {
    return "{\"pc\":4096," + registers + ",\"ram\":[" + ram + "]}";
}

TEST(StepJson, OneInstructionAVector) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    const std::string regs = "\"a\":0,\"b\":0,\"dp\":0,\"x\":0,\"y\":0,\"u\":0,\"s\":512,\"cc\":80";
    const std::vector<Case> cases = {
        {"LDA #$41: 2 cycles, the listed cells with their values after",
         "{\"name\":\"86 41\",\"initial\":" + state(regs, "[4096,134],[4097,65]") + ",\"id\":7}\n",
         "{\"name\":\"86 41\",\"initial\":" + state(regs, "[4096,134],[4097,65]") +
             ",\"id\":7,\"final\":{\"pc\":4098,\"a\":65,\"b\":0,\"dp\":0,\"x\":0,\"y\":0,\"u\":0,\"s\":512,"
             "\"cc\":80,\"ram\":[[4096,134],[4097,65]]},\"cycles\":2}\n"},
        {"PSHS A,B: the bytes written after the listed ones, in the order written (B, then A); 5 + 2 cycles",
         "{\"initial\":{\"pc\":4096,\"a\":17,\"b\":34,\"dp\":0,\"x\":0,\"y\":0,\"u\":0,\"s\":512,\"cc\":0,"
         "\"ram\":[[4096,52],[4097,6]]}}\n",
         "{\"initial\":{\"pc\":4096,\"a\":17,\"b\":34,\"dp\":0,\"x\":0,\"y\":0,\"u\":0,\"s\":512,\"cc\":0,"
         "\"ram\":[[4096,52],[4097,6]]},\"final\":{\"pc\":4098,\"a\":17,\"b\":34,\"dp\":0,\"x\":0,\"y\":0,"
         "\"u\":0,"
         "\"s\":510,\"cc\":0,\"ram\":[[4096,52],[4097,6],[511,34],[510,17]]},\"cycles\":7}\n"},
        {"the input's own final and cycles give way; other members stay, blanks and all",
         "{ \"initial\" : " + state(regs, "[4096,18]") +
             " , \"final\":{\"junk\":1}, \"cycles\":[1,2], \"x\": \"y\" }\n",
         "{\"initial\":" + state(regs, "[4096,18]") +
             ",\"x\":\"y\",\"final\":{\"pc\":4097,\"a\":0,\"b\":0,\"dp\":0,\"x\":0,\"y\":0,\"u\":0,\"s\":512,"
             "\"cc\":80,\"ram\":[[4096,18]]},\"cycles\":2}\n"},
        {"an address listed twice is given once, its later value",
         "{\"initial\":" + state(regs, "[4096,1],[4096,18]") + "}\n",
         "{\"initial\":" + state(regs, "[4096,1],[4096,18]") +
             ",\"final\":{\"pc\":4097,\"a\":0,\"b\":0,\"dp\":0,\"x\":0,\"y\":0,\"u\":0,\"s\":512,\"cc\":80,"
             "\"ram\":[[4096,18]]},\"cycles\":2}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool standardInput : {false, true}) {
            StepRun r = stepJson(c.in, standardInput);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.platform.errorOutput, "");
            EXPECT_EQ(r.platform.output, c.out);
        }
    }
}

// STA ,X writes $2000; the next vector reads $2000 as 0 (LDA > 5 cycles, Z).
// Blank lines give nothing; CR LF ends a line as LF does.
TEST(StepJson, MemoryNotListedIsZeroForEveryVector) {
    const std::string sta =
        "{\"initial\":{\"pc\":4096,\"a\":90,\"b\":0,\"dp\":0,\"x\":8192,\"y\":0,\"u\":0,\"s\":0,"
        "\"cc\":0,\"ram\":[[4096,167],[4097,132]]}}";
    const std::string lda =
        "{\"initial\":{\"pc\":4096,\"a\":255,\"b\":0,\"dp\":0,\"x\":0,\"y\":0,\"u\":0,\"s\":0,"
        "\"cc\":0,\"ram\":[[4096,182],[4097,32],[4098,0]]}}";
    StepRun r = stepJson(sta + "\r\n\n   \n" + lda);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.platform.output,
        sta.substr(0, sta.size() - 1) +
            ",\"final\":{\"pc\":4098,\"a\":90,\"b\":0,\"dp\":0,\"x\":8192,\"y\":0,\"u\":0,\"s\":0,\"cc\":0,"
            "\"ram\":[[4096,167],[4097,132],[8192,90]]},\"cycles\":4}\n" +
            lda.substr(0, lda.size() - 1) +
            ",\"final\":{\"pc\":4099,\"a\":0,\"b\":0,\"dp\":0,\"x\":0,\"y\":0,\"u\":0,\"s\":0,\"cc\":4,"
            "\"ram\":[[4096,182],[4097,32],[4098,0]]},\"cycles\":5}\n");
}

// An undefined instruction leaves the state as it was, with 0 cycles, and the
// run goes on; the exit status says that one was met.
TEST(StepJson, UndefinedInstructions) {
    const std::string regs = "\"a\":0,\"b\":0,\"dp\":0,\"x\":0,\"y\":0,\"u\":0,\"s\":512,\"cc\":80";
    const std::string undefined = "{\"initial\":" + state(regs, "[4096,1]") + "}";
    const std::string nop = "{\"initial\":" + state(regs, "[4096,18]") + "}";
    StepRun r = stepJson(undefined + "\n" + nop + "\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.platform.errorOutput, "v6809run: v.jsonl: line 1: undefined instruction at $1000: 01\n");
    EXPECT_EQ(r.platform.output, undefined.substr(0, undefined.size() - 1) +
                                     ",\"final\":" + state(regs, "[4096,1]") + ",\"cycles\":0}\n" +
                                     nop.substr(0, nop.size() - 1) + ",\"final\":{\"pc\":4097," + regs +
                                     ",\"ram\":[[4096,18]]},\"cycles\":2}\n");
}

// A line that is no vector stops the run with its fault; the results before it stand.
TEST(StepJson, ALineThatIsNoVector) {
    struct Case {
        std::string second;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"{\"name\":1}", "line 2, column 1: the vector has no \"initial\""},
        {"[1,2]", "line 2, column 1: a test vector is a JSON object"},
        {std::string("\x01\xFF garbage", 10), "line 2, column 1: a test vector is a JSON object"},
    };
    const std::string nop =
        "{\"initial\":{\"pc\":0,\"a\":0,\"b\":0,\"dp\":0,\"x\":0,\"y\":0,\"u\":0,\"s\":0,\"cc\":0,"
        "\"ram\":[[0,18]]}}";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        StepRun r = stepJson(nop + "\n" + c.second + "\n" + nop + "\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.platform.errorOutput, "v6809run: v.jsonl: " + c.message + "\n");
        EXPECT_EQ(
            r.platform.output,
            nop.substr(0, nop.size() - 1) +
                ",\"final\":{\"pc\":1,\"a\":0,\"b\":0,\"dp\":0,\"x\":0,\"y\":0,\"u\":0,\"s\":0,\"cc\":0,"
                "\"ram\":[[0,18]]},\"cycles\":2}\n");
    }
    StepRun missing;
    missing.status = sim::runSimulator(missing.platform, {"--step-json", "none.jsonl"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.platform.errorOutput, "v6809run: none.jsonl: cannot be opened\n");
}

// A line longer than 16 MiB is refused before it is read whole, the results
// before it written.
TEST(StepJson, ALineLongerThan16MiB) {
    const std::string nop =
        "{\"initial\":{\"pc\":0,\"a\":0,\"b\":0,\"dp\":0,\"x\":0,\"y\":0,\"u\":0,\"s\":0,\"cc\":0,"
        "\"ram\":[[0,18]]}}\n";
    StepRun r = stepJson(nop + std::string((size_t{16} << 20) + 65536, ' '), true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.platform.errorOutput, "v6809run: standard input: line 2 is longer than 16 MiB\n");
    EXPECT_EQ(r.platform.output.substr(0, nop.size() - 2), nop.substr(0, nop.size() - 2));
}

} // namespace
