#include "AsmEnv.h"
#include "SyntaxCases.h"
#include "TestSupport.h"
#include "object/ObjectReader.h"
#include "symbols/SymbolLookup.h"

#include <gtest/gtest.h>

using namespace v6809;
using namespace v6809::test;

namespace {

// Runs both passes of a list of label definitions (name, line, location, operation).
struct Def {
    std::string name;
    uint16_t line;
    uint64_t location;
    std::string operation = "";
};

void defineAll(Env& env, const std::vector<Def>& defs) {
    for (const Def& d : defs) env.define(d.name, d.line, d.location, d.operation);
}

ErrorCode errorOf(Env& env) {
    return env.as.line.flags.errorFlag ? env.as.line.flags.error : ErrorCode::None;
}

size_t recordsNamed(Env& env, const std::string& name) {
    size_t n = 0;
    env.as.symbols.forEach([&](SymbolRecord& r) { n += r.name == makeName(name); });
    return n;
}

} // namespace

TEST(SymbolRecord, SerializesTo59Bytes) {
    SymbolRecord r;
    r.name = makeName("START");
    r.value = v80(0x1234);
    r.segment = 0x0201;
    r.section = 3;
    r.flags = symflag::Relocatable | symflag::Public;
    r.sectionAttr = 1;
    r.dataSize = 2;
    r.floatKind = 4;
    r.line = 0x0105;
    r.serial = 0x0007;
    std::array<uint8_t, 59> b = r.serialize();
    EXPECT_EQ(b[0], 'S');
    EXPECT_EQ(b[4], 'T');
    EXPECT_EQ(b[5], 0);
    EXPECT_EQ(b[32], 0x34);
    EXPECT_EQ(b[33], 0x12);
    EXPECT_EQ(b[41], 0);
    EXPECT_EQ(b[42], 0x01);
    EXPECT_EQ(b[43], 0x02);
    EXPECT_EQ(b[44], 3);
    EXPECT_EQ(b[45], 0x11);
    EXPECT_EQ(b[46], 1);
    EXPECT_EQ(b[47], 2);
    EXPECT_EQ(b[49], 4);
    EXPECT_EQ(b[54], 0x05);
    EXPECT_EQ(b[55], 0x01);
    EXPECT_EQ(b[56], 0x07);
    EXPECT_EQ(b[57], 0x00);
    EXPECT_EQ(b[58], 0);
}

TEST(SymbolTable, HashOfTheLocationSymbol) {
    EXPECT_EQ(hashName(makeName("$")), 36);
    // Bytes 2, 4, 6 and 8 do not count.
    EXPECT_EQ(hashName(makeName("ABCDEFGHIJ")), hashName(makeName("ABxDxFxHxJ")));
}

TEST(SymbolTable, LabelDefinedTwice) {
    Env env;
    std::vector<Def> defs = {{"A", 1, 0x10, ""}, {"A", 2, 0x20, ""}};
    defineAll(env, defs);
    EXPECT_EQ(recordsNamed(env, "A"), 2u);
    env.secondPass();
    env.define("A", 1, 0x10);
    EXPECT_EQ(errorOf(env), ErrorCode::None);
    env.define("A", 2, 0x20);
    EXPECT_EQ(errorOf(env), ErrorCode::MultipleDefinedSymbol);
    EXPECT_EQ(env.eval("A", evaluate, 3).value, v80(0x10));
}

TEST(SymbolTable, RedefinableLabelsReuseOneRecord) {
    Env env;
    std::vector<Def> defs = {{"SYM", 1, 0, "SET 1"}, {"SYM", 2, 0, "set 2"}, {"SYM", 3, 0, ".VAR 3"}};
    defineAll(env, defs);
    EXPECT_EQ(recordsNamed(env, "SYM"), 1u);
    env.secondPass();
    for (const Def& d : defs) {
        env.define(d.name, d.line, d.location, d.operation);
        EXPECT_EQ(errorOf(env), ErrorCode::None) << d.line;
    }
    // A local name cannot be redefinable.
    env.define("?X", 4, 0, "SET 1");
    EXPECT_EQ(errorOf(env), ErrorCode::IllegalLocalLabel);
    EXPECT_FALSE(env.as.symbols.labelOnLine);
}

TEST(SymbolTable, LabelValueChangedBetweenPasses) {
    Env env;
    env.define("L", 1, 0x10);
    env.define("K", 2, 0x20, "EQU 5");
    env.as.symbols.labelRecord->flags = symflag::Equ; // as the EQU directive leaves it
    env.secondPass();
    env.define("L", 1, 0x12);
    EXPECT_EQ(errorOf(env), ErrorCode::LabelValueChanged);
    env.define("K", 2, 0x30, "EQU 5"); // EQU values are checked by the directive, not here
    EXPECT_EQ(errorOf(env), ErrorCode::None);
}

TEST(SymbolTable, FirstCharacterAndSpecialLabels) {
    Env env;
    env.define("9LIVES", 1, 0);
    EXPECT_EQ(errorOf(env), ErrorCode::IllegalLabelFirstCharacter);
    EXPECT_FALSE(env.as.symbols.labelOnLine);
    env.define("?", 2, 0);
    EXPECT_EQ(errorOf(env), ErrorCode::IllegalLabelFirstCharacter);
    for (const char* good : {"_X", "$Y", "z"}) {
        env.define(good, 3, 0);
        EXPECT_EQ(errorOf(env), ErrorCode::None) << good;
    }
    env.define("$", 4, 0);
    EXPECT_EQ(env.as.symbols.labelRecord, env.as.symbols.locationSymbol);
    env.define("MAC", 5, 0, "MACRO A,B");
    EXPECT_EQ(env.as.macros.macroName, makeName("MAC"));
    EXPECT_EQ(recordsNamed(env, "MAC"), 0u);
    env.define("SEC", 6, 0, "ENDS");
    EXPECT_FALSE(env.as.symbols.labelOnLine);
    EXPECT_EQ(recordsNamed(env, "SEC"), 0u);
}

TEST(SymbolTable, TheLocationSymbolHoldsTheLocationEachLineStartedAt) {
    Env env;
    SymbolRecord& dollar = *env.as.symbols.locationSymbol;
    auto lineAt = [&](uint64_t location) {
        env.as.line.locationCounter = v80(location);
        updateLocationSymbol(env.as);
    };
    lineAt(0x100);
    EXPECT_EQ(env.eval("$+1").value, v80(0x101));
    // A value given to "$" by its line (as "$ EQU 5") lasts until the next line starts.
    env.define("$", 2, 0x120);
    EXPECT_EQ(dollar.value, v80(0x120));
    dollar.value = v80(5);
    ASSERT_TRUE(lookupSymbol(env.as, makeName("$"), 1));
    EXPECT_EQ(env.as.symbols.foundRecord->value, v80(5));
    env.as.line.locationCounter = v80(0x130);
    EXPECT_EQ(env.eval("*").value, v80(0x130));
    // A public "$" keeps the start of the last line, whatever the line adds.
    dollar.flags |= symflag::Public;
    lineAt(0x140);
    env.as.line.locationCounter = v80(0x142);
    EXPECT_EQ(dollar.value, v80(0x140));
}

TEST(SymbolTable, NamesAreSignificantTo32Characters) {
    Env env;
    std::string name = std::string(32, 'N');
    env.define(name + "ONE", 1, 0x44);
    env.secondPass();
    env.define(name + "ONE", 1, 0x44);
    Env::Eval r = env.eval(name + "TWO_AND_MORE", evaluate, 2);
    EXPECT_EQ(r.error, ErrorCode::None);
    EXPECT_EQ(r.value, v80(0x44));
    // Case matters.
    EXPECT_EQ(env.eval("n", evaluate, 2).error, ErrorCode::UndefinedSymbol);
}

TEST(SymbolTable, ForwardReferences) {
    Env env;
    env.eval("LATER", evaluate, 1);
    EXPECT_TRUE(env.as.expr.current().forward);
    env.define("LATER", 5, 0x10);
    env.secondPass();
    env.eval("LATER", evaluate, 1);
    EXPECT_TRUE(env.as.expr.current().forward);
    env.define("LATER", 5, 0x10);
    env.eval("LATER", evaluate, 6);
    EXPECT_FALSE(env.as.expr.current().forward);
}

TEST(SymbolTable, CrossReferenceEntries) {
    Env env;
    env.as.settings.crossReference = true;
    env.define("TABLE", 1, 0x100);
    env.secondPass();
    env.define("TABLE", 1, 0x100);
    env.eval("TABLE+TABLE", evaluate, 17);
    ASSERT_EQ(env.as.symbols.xref.size(), 1u);
    const XrefBlock& b = *env.as.symbols.xref[0];
    EXPECT_EQ(env.as.symbols.xrefNext, 2u);
    EXPECT_EQ(b.entries[0].line, 17);
    EXPECT_EQ(b.entries[1].line, 17);
    EXPECT_EQ(b.entries[0].serial, env.as.symbols.foundRecord->serial);
    // A full block continues in the next one.
    for (int i = 0; i < 1100; ++i) env.eval("TABLE", evaluate, 20);
    ASSERT_EQ(env.as.symbols.xref.size(), 2u);
    EXPECT_EQ(env.as.symbols.xref[0]->entries[XrefBlock::kEntries].line >> 8, 0xFF);
}

// Names that all share one hash bucket: the hash adds bytes 0, 1, 3, 5, 7 and
// 9, so only the letters at 2, 4, 6 and 8 change.
std::string sameHashName(int i) {
    std::string name = "LaAbAcAdAe";
    for (size_t k : {2, 4, 6, 8}) {
        name[k] = static_cast<char>('A' + i % 26);
        i /= 26;
    }
    return name;
}

// One label a line, all of one hash bucket.
std::string labelLines(int count) {
    std::string source;
    for (int i = 0; i < count; ++i) source.append(sameHashName(i)).append("\n");
    return source;
}

TEST(SymbolTable, BucketsGrowAsFarAsTheNamesNeed) {
    // 20,000 names of one hash; each is made public, so the object file counts them.
    const int count = 20000;
    for (int i : {1, 9999, 19999})
        ASSERT_EQ(hashName(makeName(sameHashName(i))), hashName(makeName(sameHashName(0))));
    std::string source;
    for (int i = 0; i < count; i += 40) {
        source += " GLOBAL ";
        for (int k = i; k < i + 40 && k < count; ++k)
            source.append(k == i ? "" : ",").append(sameHashName(k));
        source += "\n";
    }
    source += labelLines(count);
    MemoryPlatform p;
    addFile(p, "prog.asm", source);
    Result r = runWith(std::move(p), {"-q", "prog"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out(), "");
    objfile::ObjectFile object;
    objfile::ReadError error;
    ASSERT_TRUE(objfile::readObjectFile(r.platform.files["prog.obj"], object, error));
    ASSERT_EQ(object.publics.size(), static_cast<size_t>(count));
    // The bucket keeps creation order; CODE, DATA and PAGE0 hold serials 1 to 3.
    auto nameOf = [](const objfile::SymbolRecord& s) {
        return std::string(reinterpret_cast<const char*>(s.name.data()));
    };
    EXPECT_EQ(nameOf(object.publics.front()), sameHashName(0));
    EXPECT_EQ(object.publics.front().serial, 4);
    EXPECT_EQ(nameOf(object.publics.back()), sameHashName(count - 1));
    EXPECT_EQ(object.publics.back().serial, count + 3);
}

TEST(SymbolTable, NamesThatDifferInTheirLastCharactersSpreadOverTheIndex) {
    // Numbered names (lab0, lab1, ...) differ in the top bytes of a name word;
    // clustered slots would make each new name walk past all its neighbours.
    for (const char* prefix : {"lab", "snd_init_buf", "a_label_of_twenty_four__"}) {
        std::vector<SymbolRecord> records(20000);
        std::vector<SymbolRecord*> index(65536, nullptr);
        size_t steps = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].name = makeName(prefix + std::to_string(i));
            size_t home = nameHash(records[i].name) & (index.size() - 1);
            size_t slot = probeIndex(index, records[i].name);
            ASSERT_EQ(index[slot], nullptr);
            index[slot] = &records[i];
            steps += (slot - home) & (index.size() - 1);
        }
        EXPECT_LT(steps, records.size()) << prefix;
    }
}

TEST(SymbolTable, TheSymbolPastTheLastSerialStopsTheAssembly) {
    // Serials 4 to 65535 are left for labels after CODE, DATA and PAGE0.
    const int fit = 65532;
    MemoryPlatform fits;
    addFile(fits, "prog.asm", labelLines(fit));
    Result ok = runWith(std::move(fits), {"-q", "prog"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out(), "");

    MemoryPlatform over;
    addFile(over, "prog.asm", labelLines(fit + 1));
    Result r = runWith(std::move(over), {"-q", "prog"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out(), "Symbol Table Buffer Section Overflow\n\n");
}

TEST(LocalLabels, ScopesBetweenOrdinaryLabels) {
    std::vector<Def> defs = {{"START", 1, 0}, {"?1", 2, 5}, {"NEXT", 3, 7}, {"?1", 4, 9}};
    Env env;
    defineAll(env, defs);
    EXPECT_EQ(env.eval("?1", evaluate, 5).value, v80(9));
    env.secondPass();
    env.define("START", 1, 0);
    // Pass 2 sees the whole scope, so a use before the definition resolves.
    EXPECT_EQ(env.eval("?1", evaluate, 2).value, v80(5));
    env.define("?1", 2, 5);
    EXPECT_EQ(errorOf(env), ErrorCode::None);
    env.define("NEXT", 3, 7);
    env.define("?1", 4, 9);
    EXPECT_EQ(errorOf(env), ErrorCode::None);
    EXPECT_EQ(env.eval("?1", evaluate, 5).value, v80(9));
}

TEST(LocalLabels, WhatIsLocal) {
    LocalLabelList list;
    for (const char* local : {"?5", "?LOOP", "5?", "DONE?", "LOOP?"})
        EXPECT_TRUE(isLocalName(list, makeName(local))) << local;
    for (const char* plain : {"?", "LO?OP", "LOOP"})
        EXPECT_FALSE(isLocalName(list, makeName(plain))) << plain;
    list.localLabelChar = '!';
    EXPECT_FALSE(isLocalName(list, makeName("?1")));
    EXPECT_TRUE(isLocalName(list, makeName("!1")));
}

TEST(LocalLabels, NameStartingWithADigitIsLookedUp) {
    Env env;
    env.define("5?", 1, 0x33);
    EXPECT_EQ(env.eval("5?", evaluate, 2).value, v80(0x33));
}

TEST(LocalLabels, RedefinableLabelsKeepTheScopeAndEquClosesIt) {
    Env env;
    defineAll(env, {{"START", 1, 0}, {"?1", 2, 4}, {"V", 3, 0, "SET 1"}, {"W", 4, 0, "DEFL 2"}});
    EXPECT_EQ(env.eval("?1", evaluate, 5).value, v80(4));
    env.define("K", 6, 0, "EQU 3");
    EXPECT_EQ(env.eval("?1", evaluate, 7).error, ErrorCode::None); // pass 1: unknown is fine
    EXPECT_TRUE(env.as.expr.current().forward);
}

TEST(LocalLabels, TwoDefinitionsInOneScope) {
    std::vector<Def> defs = {{"START", 1, 0}, {"?1", 2, 3}, {"?1", 3, 6}};
    Env env;
    defineAll(env, defs);
    env.secondPass();
    env.define("START", 1, 0);
    env.define("?1", 2, 3);
    EXPECT_EQ(errorOf(env), ErrorCode::None);
    env.define("?1", 3, 6);
    EXPECT_EQ(errorOf(env), ErrorCode::MultipleDefinedSymbol);
    EXPECT_EQ(env.eval("?1", evaluate, 4).value, v80(3));
}

TEST(LocalLabels, AScopeLargerThanOneBlock) {
    Env env;
    std::vector<Def> defs = {{"START", 1, 0}};
    for (int i = 0; i < 250; ++i)
        defs.push_back(
            {std::string("?").append(std::to_string(i)), static_cast<uint16_t>(i + 2), 100u + i, ""});
    defs.push_back({"END", 300, 0});
    defs.push_back({"?0", 301, 7});
    defineAll(env, defs);
    env.secondPass();
    for (const Def& d : defs) {
        if (d.name == "END") {
            EXPECT_EQ(env.eval("?249", evaluate, 299).value, v80(349));
            EXPECT_EQ(env.eval("?3", evaluate, 299).value, v80(103));
        }
        env.define(d.name, d.line, d.location);
        EXPECT_EQ(errorOf(env), ErrorCode::None) << d.name;
    }
    EXPECT_EQ(env.eval("?0", evaluate, 302).value, v80(7));
    EXPECT_EQ(env.eval("?3", evaluate, 302).error, ErrorCode::UndefinedSymbol);
}

TEST(SymbolTable, LabelsInTheLineLoop) {
    // A 40-character label in the first column keeps 32 characters of name.
    std::string longLabel = std::string(32, 'Q') + "12345678";
    std::string listing = quietListing(longLabel + "\n" + std::string(32, 'Q') + "X\n");
    EXPECT_NE(listing.find("MULTIPLE DEFINED SYMBOL"), std::string::npos) << listing;
    EXPECT_EQ(quietListing("LABEL:\n"), addressLine(1, "0000", "LABEL:"));
}

TEST(SymbolTable, LongLabelsAreLocalByTheir32CharacterName) {
    // The 33rd character does not count: the first label is global, the second local.
    std::string global = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345?";
    std::string local = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234?X";
    std::string listing = quietListing("START NOP\n" + global + " NOP\n BRA " + global + "\n" + local +
                                       " NOP\n BRA " + local + "\n");
    EXPECT_EQ(listing.find("*****"), std::string::npos) << listing;
    EXPECT_NE(listing.find("20 FD             BRA " + global), std::string::npos) << listing;
    EXPECT_NE(listing.find("20 FD             BRA " + local), std::string::npos) << listing;
}

TEST(SymbolTable, IllegalFirstCharacterOfARedefinableLabelInBothPasses) {
    std::string listing = quietListing("9V SET 1\n");
    EXPECT_NE(listing.find("ILLEGAL LABEL 1ST CHARACTER"), std::string::npos) << listing;
}

// A name may begin with "." and hold ".", "$" and "_"; a "." in the first
// column starts a label. The default takes such a line for an operation.
TEST(MotorolaSyntax, NamesThatBeginWithAPoint) {
    using B = std::vector<uint8_t>;
    expectSyntaxes({
        {".AVTBL EQU $12", " LDA #.AVTBL", {0x86, 0x12}, std::nullopt, "UNDEFINED SYMBOL"},
        {"", ".ECHO LDA #.ECHO", {0x86, 0x00}, B{}, "ILLEGAL MNEMONIC"},
        {"", ".L1 BRA .L1", {0x20, 0xFE}, B{}, "ILLEGAL MNEMONIC"},
        {" NOP", ".L2: LDX #.L2", {0x8E, 0x00, 0x01}, B{}, "ILLEGAL MNEMONIC"},
        // What the default syntax has already: "_" first, "." and "$" inside.
        {"A.B$C EQU 7\n_X EQU 5", " LDA #_X+A.B$C", {0x86, 0x0C}, B{0x86, 0x0C}},
        {"", "_Y LDA #_Y", {0x86, 0x00}, B{0x86, 0x00}},
        // The first-character rule stays for every other character.
        {"", "1X NOP", {0x12}, B{0x12}, "ILLEGAL LABEL 1ST CHARACTER", "ILLEGAL LABEL 1ST CHARACTER"},
    });
}
