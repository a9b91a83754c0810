// The JSON lines of the simulator: test vectors read, results and --json
// objects written. Columns count bytes of the line from 1; every expected text
// below is written by hand from the JSON grammar and the vector layout.
#include "sim/JsonLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace v6809::sim;

namespace {

// Every field at 0, in the compact form the fault cases change one piece of.
const std::string kInitial = R"({"pc":0,"a":0,"b":0,"dp":0,"x":0,"y":0,"u":0,"s":0,"cc":0,"ram":[]})";

std::string withInitial(const std::string& from, const std::string& to) {
    std::string initial = kInitial;
    initial.replace(initial.find(from), from.size(), to);
    return R"({"initial":)" + initial + "}";
}

TEST(SimJson, ReadsAVectorAndKeepsItsOtherMembers) {
    const std::string line =
        R"({"name": "86 41", "initial": {"pc": 4096, "s": 512, "u": 768, "a": 1, "b": 2, "dp": 3, )"
        R"("x": 65535, "y": 4, "cc": 80, "ram": [[4096, 134], [4097, 65]]}, "final": {"pc": 4098}, )"
        R"("cycles": [[4096, 134, "read"]], "id": 7})";
    TestVector v;
    JsonFault fault;
    ASSERT_TRUE(readTestVector(line, v, fault)) << fault.column << ": " << fault.message;
    CpuState expected;
    expected.pc = 4096;
    expected.s = 512;
    expected.u = 768;
    expected.a = 1;
    expected.b = 2;
    expected.dp = 3;
    expected.x = 65535;
    expected.y = 4;
    expected.cc = 80;
    expected.ram = {{4096, 134}, {4097, 65}};
    EXPECT_EQ(v.initial, expected);

    struct Member {
        const char* name;
        const char* value;
    };
    const std::vector<Member> members = {
        {R"("name")", R"("86 41")"},
        {R"("initial")", R"({"pc": 4096, "s": 512, "u": 768, "a": 1, "b": 2, "dp": 3, "x": 65535, "y": 4, )"
                         R"("cc": 80, "ram": [[4096, 134], [4097, 65]]})"},
        {R"("final")", R"({"pc": 4098})"},
        {R"("cycles")", R"([[4096, 134, "read"]])"},
        {R"("id")", "7"},
    };
    ASSERT_EQ(v.members.size(), members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(members[i].name);
        EXPECT_EQ(v.members[i].name, members[i].name);
        EXPECT_EQ(v.members[i].value, members[i].value);
    }

    // The result replaces the vector's own final and cycles.
    CpuState final = expected;
    final.pc = 4098;
    final.a = 0x41;
    std::string out;
    writeStepResult(out, v, final, 2);
    EXPECT_EQ(out, R"({"name":"86 41","initial":{"pc": 4096, "s": 512, "u": 768, "a": 1, "b": 2, "dp": 3, )"
                   R"("x": 65535, "y": 4, "cc": 80, "ram": [[4096, 134], [4097, 65]]},"id":7,)"
                   R"("final":{"pc":4098,"a":65,"b":2,"dp":3,"x":65535,"y":4,"u":768,"s":512,"cc":80,)"
                   R"("ram":[[4096,134],[4097,65]]},"cycles":2})"
                   "\n");
}

TEST(SimJson, PassesEveryKindOfValueThrough) {
    const std::string line =
        " {\t\"t\" : true, \"f\":false,\"n\":null,\"num\":-1.5e+3,\"zero\":0,\"arr\":[1,{\"k\":[]}],"
        "\"s\":\"\\u00e9\\n\",\"init\\u0069al\":" +
        kInitial + ",\"e\":{}} ";
    TestVector v;
    JsonFault fault;
    ASSERT_TRUE(readTestVector(line, v, fault)) << fault.column << ": " << fault.message;
    const std::vector<std::string> values = {
        "true", "false", "null", "-1.5e+3", "0", R"([1,{"k":[]}])", R"("\u00e9\n")", kInitial, "{}"};
    ASSERT_EQ(v.members.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(v.members[i].value, values[i]);
    EXPECT_EQ(v.members[7].name, R"("init\u0069al")");
    EXPECT_EQ(v.initial, CpuState{});
}

TEST(SimJson, AVectorReadAgainStartsAfresh) {
    TestVector v;
    JsonFault fault;
    ASSERT_TRUE(readTestVector(withInitial(R"("ram":[])", R"("ram":[[1,2],[3,4]])"), v, fault));
    EXPECT_EQ(v.initial.ram.size(), 2u);
    ASSERT_TRUE(readTestVector(withInitial(R"("a":0)", R"("a":9)"), v, fault));
    CpuState expected;
    expected.a = 9;
    EXPECT_EQ(v.initial, expected);
    EXPECT_EQ(v.members.size(), 1u);
}

TEST(SimJson, EveryFaultNamesItsColumn) {
    struct Case {
        std::string line;
        uint32_t column;
        const char* message;
    };
    const std::string deepPrefix = R"({"initial":)" + kInitial + R"(,"deep":)"; // 86 characters
    const std::vector<Case> cases = {
        {"[1]", 1, "a test vector is a JSON object"},
        {"", 1, "a test vector is a JSON object"},
        {R"({"name":"x"})", 1, R"(the vector has no "initial")"},
        {withInitial(R"("dp":0,)", ""), 12, R"("initial" has no "dp")"},
        {withInitial(R"("a":0)", R"("a":256)"), 24, "initial.a must be a whole number from 0 to 255"},
        {withInitial(R"("pc":0)", R"("pc":65536)"), 18, "initial.pc must be a whole number from 0 to 65535"},
        {withInitial(R"("a":0)", R"("a":-1)"), 24, "initial.a must be a whole number from 0 to 255"},
        {withInitial(R"("a":0)", R"("a":1.0)"), 24, "initial.a must be a whole number from 0 to 255"},
        {withInitial(R"("a":0)", R"("a":1e1)"), 24, "initial.a must be a whole number from 0 to 255"},
        {withInitial(R"("a":0)", R"("a":"1")"), 24, "initial.a must be a whole number from 0 to 255"},
        {withInitial(R"("a":0)", R"("a":01)"), 24, "initial.a must be a whole number from 0 to 255"},
        {withInitial(R"("a":0)", R"("a":true)"), 24, "initial.a must be a whole number from 0 to 255"},
        {withInitial(R"("cc":0)", R"("cc":0,"e":0)"), 70, R"("e" is not a field of "initial")"},
        {withInitial(R"("pc":0)", R"("pc":0,"pc":1)"), 20, R"("initial" has "pc" twice)"},
        {withInitial(R"("ram":[])", R"("ram":{})"), 76,
         "initial.ram must be an array of [address, value] pairs"},
        {withInitial(R"("ram":[])", R"("ram":[[1,2,3]])"), 82,
         "initial.ram[0] must be a pair [address, value]"},
        {withInitial(R"("ram":[])", R"("ram":[[1]])"), 77, "initial.ram[0] must be a pair [address, value]"},
        {withInitial(R"("ram":[])", R"("ram":[5])"), 77, "initial.ram[0] must be a pair [address, value]"},
        {withInitial(R"("ram":[])", R"("ram":[[65536,0]])"), 78,
         "initial.ram[0]'s address must be a whole number from 0 to 65535"},
        {withInitial(R"("ram":[])", R"("ram":[[0,0],[1,256]])"), 86,
         "initial.ram[1]'s value must be a whole number from 0 to 255"},
        {R"({"initial":)" + kInitial + R"(,"initial":)" + kInitial + "}", 80, R"(a second "initial")"},
        {R"({"initial":)" + kInitial + "} x", 81, "nothing may follow the value, here 'x' does"},
        {R"({"initial":)" + kInitial + ",}", 80, "a member's name must be a string"},
        {R"({"initial":{"pc":0)", 19, "the line ends inside an object"},
        {R"({"a" 1})", 6, "':' must follow a member's name"},
        {R"({1:2})", 2, "a member's name must be a string"},
        {R"({"a":1)", 7, "the line ends inside an object"},
        {R"({"a":"abc)", 10, "the line ends inside a string"},
        {R"({"a":"x\qy"})", 8, R"(\q is not an escape)"},
        {"{\"a\":\"x\\\x01\"}", 8, R"(a \ before $01 is not an escape)"},
        {R"({"a":"\u12G4"})", 11, R"('G' is not a hexadecimal digit of a \u escape)"},
        {R"({"a":"\u12)", 11, "the line ends inside a string"},
        {R"({"a":"\udc00"})", 7, R"(\udc00 is the second half of a surrogate pair without the first)"},
        {R"({"a":"\ud800x"})", 7, R"(\ud800 is the first half of a surrogate pair without the second)"},
        {R"({"a":"\ud800\u0041"})", 13, R"(\u0041 is not the second half of the surrogate pair before it)"},
        {"{\"a\":\"tab\t\"}", 10, "a control character in a string must be written as an escape"},
        {R"({"a":-})", 7, "a digit belongs here, in a number"},
        {R"({"a":1.})", 8, "a digit belongs here, after the decimal point"},
        {R"({"a":1e+})", 9, "a digit belongs here, in the exponent"},
        {R"({"a":.5})", 6, "'.' cannot begin a value"},
        {R"({"a":01})", 7, "',' or '}' belongs here, not '1'"},
        {R"({"a":tru})", 6, "true, false or null belongs here"},
        {R"({"a":[1,]})", 9, "']' cannot begin a value"},
        {R"({"a":[1 2]})", 9, "',' or ']' belongs here, not '2'"},
        {R"({"a":})", 6, "'}' cannot begin a value"},
        {R"({"a":)", 6, "the line ends where a value belongs"},
        // The outer object is one level; 63 brackets fill the other 63.
        {deepPrefix + std::string(64, '[') + std::string(64, ']') + "}", 86 + 64,
         "objects and arrays nest deeper than 64"},
        {deepPrefix + std::string(1000000, '['), 86 + 64, "objects and arrays nest deeper than 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 120));
        TestVector v;
        JsonFault fault;
        EXPECT_FALSE(readTestVector(c.line, v, fault));
        EXPECT_EQ(fault.column, c.column);
        EXPECT_EQ(fault.message, c.message);
    }

    const std::string deepest = deepPrefix + std::string(63, '[') + std::string(63, ']') + "}";
    TestVector v;
    JsonFault fault;
    EXPECT_TRUE(readTestVector(deepest, v, fault)) << fault.column << ": " << fault.message;
    EXPECT_EQ(formatJsonFault(3, {17, "a test vector is a JSON object"}),
              "line 3, column 17: a test vector is a JSON object");
}

TEST(SimJson, DecodesStrings) {
    struct Case {
        const char* raw;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {R"(a\"b\\c\/d)", "a\"b\\c/d"},
        {R"(\b\f\n\r\t)", "\b\f\n\r\t"},
        {R"(\u0041\u00e9\u20AC)", "A\xC3\xA9\xE2\x82\xAC"}, // A, e acute, euro sign
        {R"(\ud83d\ude00!)", "\xF0\x9F\x98\x80!"},          // U+1F600 from its surrogate pair
        {"\xC3\xA9", "\xC3\xA9"},                           // UTF-8 as it stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(decodeJsonString(c.raw), c.text);
    }
}

TEST(SimJson, WritesObjectsArraysAndEscapes) {
    std::string out;
    JsonWriter w(out);
    w.beginObject().key("a").number(-5).key("b").beginArray();
    w.string("x\"y\\z\n\t\x01\xC3\xA9").boolean(true).null().number(0).endArray();
    w.key("c").beginObject().endObject();
    w.key("memory").beginArray().string("1000: 86 41 3F").string("1003: 00").endArray();
    w.key("q\"").beginArray().beginArray().endArray().beginArray().number(1).endArray().endArray();
    w.endObject();
    EXPECT_EQ(out, R"({"a":-5,"b":["x\"y\\z\n\t\u0001)"
                   "\xC3\xA9"
                   R"(",true,null,0],"c":{},"memory":["1000: 86 41 3F","1003: 00"],"q\"":[[],[1]]})");

    CpuState s;
    s.pc = 0xFFFF;
    s.a = 0xFF;
    s.b = 1;
    s.dp = 2;
    s.x = 3;
    s.y = 4;
    s.u = 5;
    s.s = 6;
    s.cc = 0xD0;
    s.ram = {{0, 0}, {65535, 255}};
    std::string state;
    JsonWriter stateWriter(state);
    writeCpuState(stateWriter, s);
    EXPECT_EQ(
        state,
        R"({"pc":65535,"a":255,"b":1,"dp":2,"x":3,"y":4,"u":5,"s":6,"cc":208,"ram":[[0,0],[65535,255]]})");
}

} // namespace
