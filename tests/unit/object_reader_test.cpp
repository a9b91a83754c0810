#include "TestSupport.h"
#include "object/ObjectReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

using namespace v6809;
using namespace v6809::objfile;

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void putValue(Bytes& b, uint64_t v) {
    for (int i = 0; i < 10; ++i) b.push_back(i < 8 ? static_cast<uint8_t>(v >> (8 * i)) : 0);
}
void putName(Bytes& b, const std::string& name, size_t width) {
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), width - name.size(), 0);
}
void poke32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A 59-byte SymbolRecord.
Bytes symbolRecord(const std::string& name, uint64_t value, uint8_t section, uint8_t flags, uint16_t line,
                   uint16_t serial) {
    Bytes b;
    putName(b, name, 32);
    putValue(b, value);
    put16(b, 0); // segment
    b.push_back(section);
    b.push_back(flags);
    b.insert(b.end(), 8, 0); // sectionAttr .. byte 53
    put16(b, line);
    put16(b, serial);
    b.push_back(0);
    return b;
}

// A 55-byte section entry.
Bytes sectionEntry(const std::string& name, uint64_t size, uint8_t used) {
    Bytes b;
    putName(b, name, 32);
    putValue(b, 0); // origin
    put16(b, 0);    // segment
    putValue(b, size);
    b.push_back(used);
    return b;
}

// The parts of an object file; build() lays them out in file order and fills
// in the three block positions of the header.
struct Image {
    std::string options;
    std::vector<Bytes> externals;
    std::vector<Bytes> sections;
    Bytes records; // the stream without its 7E
    std::vector<Bytes> publics;
    bool debug = false;
    Bytes debugRecords;

    Bytes build() const {
        Bytes b = {0x5A, 0x0F, 0x00, 0x04};
        b.insert(b.end(), 12, 0); // P, S, Q
        b.insert(b.end(), {0x04, 0x10, 0xFF});
        putName(b, options, 40);
        b.insert(b.end(), 256, 0);
        put16(b, static_cast<uint32_t>(externals.size()));
        for (const Bytes& e : externals) b.insert(b.end(), e.begin(), e.end());
        poke32(b, 8, static_cast<uint32_t>(b.size()));
        b.push_back(static_cast<uint8_t>(sections.size()));
        for (const Bytes& s : sections) b.insert(b.end(), s.begin(), s.end());
        b.insert(b.end(), records.begin(), records.end());
        b.push_back(0x7E);
        poke32(b, 4, static_cast<uint32_t>(b.size()));
        put16(b, static_cast<uint32_t>(publics.size()));
        for (const Bytes& p : publics) b.insert(b.end(), p.begin(), p.end());
        if (debug) {
            poke32(b, 12, static_cast<uint32_t>(b.size()));
            b.insert(b.end(), debugRecords.begin(), debugRecords.end());
        }
        b.push_back(0x7F);
        return b;
    }
};

// With no externals and no sections the stream starts at 317 + 1 = 013E.
constexpr uint32_t kBareStream = 0x13E;

Bytes bareFile(const Bytes& records) {
    Image image;
    image.records = records;
    return image.build();
}

std::string offsetText(size_t offset) {
    std::ostringstream text;
    text << std::uppercase << std::hex << std::setw(6) << std::setfill('0') << offset;
    return text.str();
}

std::string dump(const Bytes& bytes) {
    ObjectFile file;
    ReadError error;
    if (!readObjectFile(bytes, file, error)) return "ERROR " + formatReadError(error);
    return dumpObjectFile(file);
}

std::string readError(const Bytes& bytes) {
    ObjectFile file;
    ReadError error;
    if (readObjectFile(bytes, file, error)) return "no error";
    return formatReadError(error);
}

// A program that calls an external, branches into another section, sets the
// direct page and has a start address, a public and a debug symbol.
Image smallProgram() {
    Image image;
    image.options = "S";
    image.externals = {symbolRecord("PRINT", 0, 0, 0x02, 2, 1)};
    image.sections = {sectionEntry("CODE", 9, 1), sectionEntry("DATA", 4, 1), sectionEntry("PAGE0", 0, 0)};
    // clang-format off
    image.records = {
        0x04, 0x00,                                                        // section 0
        0x08, 0x10,                                                        // SETDP $10
        0x05, 0x00, 0x00, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0,              // location 1000
        0x01, 0x03, 0xBD, 0x00, 0x00,                                      // JSR PRINT
        0x03, 0x00, 0x00, 0x01, 0x02,                                      // external 0, offset 1
        0x01, 0x03, 0x16, 0x00, 0x0D,                                      // LBRA into DATA
        0x02, 0x12, 0x01, 0x01, 0x07, 0x00, 0x03, 0x10, 0x00, 0x00, 0x02,  // line 7, location 1003
        0x06, 0x00, 0x00, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00,  // END START
    };
    // clang-format on
    image.publics = {symbolRecord("START", 0x1000, 0, 0x11, 3, 2)};
    image.debug = true;
    image.debugRecords = {0x07, 0x05, 'S', 'T', 'A', 'R', 'T', 0x11, 0, 0, 0, 0, 0, 0x00, 0x00, 0x10};
    return image;
}

} // namespace

TEST(ObjectReader, EmptyProgramAsTheAssemblerWritesIt) {
    // Only END: three unused predefined sections, 04 00, 7E, no publics, 7F.
    Bytes b = {0x5A, 0x0F, 0x00, 0x04, 0xE6, 0x01, 0, 0, 0x3D, 0x01, 0, 0, 0, 0, 0, 0, 0x04, 0x10, 0xFF};
    b.resize(59 + 256 + 2, 0);
    b.push_back(3);
    for (const char* name : {"CODE", "DATA", "PAGE0"}) {
        Bytes entry = sectionEntry(name, 0, 0);
        b.insert(b.end(), entry.begin(), entry.end());
    }
    b.insert(b.end(), {0x04, 0x00, 0x7E, 0x00, 0x00, 0x7F});
    ASSERT_EQ(b.size(), 489u);

    ObjectFile file;
    ReadError error;
    ASSERT_TRUE(readObjectFile(b, file, error)) << formatReadError(error);
    EXPECT_EQ(file.header.publicPosition, 486u);
    EXPECT_EQ(file.header.sectionPosition, 317u);
    EXPECT_EQ(file.header.recordSize, 0x10);
    EXPECT_EQ(file.header.fillChar, 0xFF);
    EXPECT_TRUE(file.externals.empty());
    ASSERT_EQ(file.sections.size(), 3u);
    EXPECT_EQ(file.sections[2].offset, 318u + 2 * 55);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.sections[2].name.data())), "PAGE0");
    ASSERT_EQ(file.records.size(), 2u);
    EXPECT_EQ(file.records[0].type, RecordType::Section);
    EXPECT_EQ(file.records[0].offset, 483u);
    EXPECT_EQ(file.records[1].type, RecordType::End);
    EXPECT_TRUE(file.publics.empty());
    EXPECT_TRUE(file.debugSymbols.empty());
    EXPECT_EQ(file.endOffset, 488u);
}

TEST(ObjectReader, DecodesEveryBlockOfASmallProgram) {
    ObjectFile file;
    ReadError error;
    ASSERT_TRUE(readObjectFile(smallProgram().build(), file, error)) << formatReadError(error);

    EXPECT_EQ(file.header.optionLetters[0], 'S');
    ASSERT_EQ(file.externals.size(), 1u);
    EXPECT_EQ(file.externals[0].offset, 317u);
    EXPECT_EQ(file.externals[0].flags, kExternalFlag);
    EXPECT_EQ(file.externals[0].line, 2);
    EXPECT_EQ(file.externals[0].serial, 1);
    EXPECT_EQ(file.sections[0].size, Value80::fromWide(9));

    ASSERT_EQ(file.records.size(), 9u);
    const Record& location = file.records[2];
    EXPECT_EQ(location.type, RecordType::Location);
    EXPECT_EQ(location.address, Value80::fromWide(0x1000));
    EXPECT_EQ(file.records[3].code, (Bytes{0xBD, 0x00, 0x00}));
    const Record& ext = file.records[4];
    ASSERT_NE(ext.relocation, nullptr);
    EXPECT_EQ(ext.relocation->subCode, 0x02);
    EXPECT_EQ(ext.externNumber, 0);
    EXPECT_EQ(ext.fieldOffset, 1);
    const Record& rel = file.records[6];
    ASSERT_NE(rel.relocation, nullptr);
    EXPECT_EQ(rel.relocation->subCode, 0x12);
    EXPECT_EQ(rel.section, 1);
    EXPECT_EQ(rel.line, 7);
    EXPECT_EQ(rel.location, 0x1003u);
    EXPECT_EQ(rel.size, 2);
    const Record& start = file.records[7];
    EXPECT_EQ(start.startKind, 2);
    EXPECT_EQ(start.section, 0);
    EXPECT_EQ(file.records[8].type, RecordType::End);

    ASSERT_EQ(file.publics.size(), 1u);
    EXPECT_EQ(file.publics[0].value, Value80::fromWide(0x1000));
    ASSERT_EQ(file.debugSymbols.size(), 1u);
    EXPECT_EQ(file.debugSymbols[0].name, "START");
    EXPECT_EQ(file.debugSymbols[0].flags, 0x11);
    EXPECT_EQ(file.debugSymbols[0].value, 0x1000);
}

TEST(ObjectReader, DumpOfASmallProgram) {
    const char* expected =
        "000000 signature 5A\n"
        "000001 processorCode 0F\n"
        "000002 bankDigits 00\n"
        "000003 addressDigits 04\n"
        "000004 publicPosition 000259\n"
        "000008 sectionPosition 000178\n"
        "00000C debugPosition 000296\n"
        "000010 objectHeaderByte 04\n"
        "000011 recordSize 10\n"
        "000012 fillChar FF\n"
        "000013 optionLetters \"S\"\n"
        "00003B reserved zero\n"
        "00013B externalCount 0001\n"
        "00013D external 0000 name=\"PRINT\" value=0000 segment=0000 section=00 flags=02(external) "
        "sectionAttr=00 dataSize=00 listingWork=00 floatKind=00 adjusted=00 line=0002 serial=0001\n"
        "000178 sectionCount 03\n"
        "000179 sectionEntry 00 name=\"CODE\" origin=0000 segment=0000 size=0009 used=01\n"
        "0001B0 sectionEntry 01 name=\"DATA\" origin=0000 segment=0000 size=0004 used=01\n"
        "0001E7 sectionEntry 02 name=\"PAGE0\" origin=0000 segment=0000 size=0000 used=00\n"
        "00021E 04 section 00\n"
        "000220 08 setdp 10\n"
        "000222 05 location segment=0000 address=1000\n"
        "00022F 01 code 03: BD 00 00\n"
        "000234 03 extern-reloc 02 AddressField: extern=0000 offset=01\n"
        "000239 01 code 03: 16 00 0D\n"
        "00023E 02 section-reloc 12 RelativeWordField: offset=01 section=01 line=0007 location=00001003 "
        "size=02\n"
        "000249 06 start segment=0000 address=1000 kind=02 section=00\n"
        "000258 7E end of records\n"
        "000259 publicCount 0001\n"
        "00025B public 0000 name=\"START\" value=1000 segment=0000 section=00 flags=11(relocatable,public) "
        "sectionAttr=00 dataSize=00 listingWork=00 floatKind=00 adjusted=00 line=0003 serial=0002\n"
        "000296 07 debug name=\"START\" flags=11(relocatable,public) section=00 value=1000\n"
        "0002A6 7F end of file\n";
    EXPECT_EQ(dump(smallProgram().build()), expected);
}

TEST(ObjectReader, EveryRelocationSubCodeAndRecordKind) {
    struct Case {
        Bytes record;
        std::string line; // without the offset
    };
    const Case cases[] = {
        {{0x02, 0x03, 0x01, 0x01}, "02 section-reloc 03 ImmediateByteField low byte: offset=01 section=01"},
        {{0x02, 0x04, 0x01, 0x01, 0x34},
         "02 section-reloc 04 ImmediateByteField high byte: offset=01 section=01 droppedLowByte=34"},
        {{0x02, 0x05, 0x01, 0x01, 0x12, 0x07, 0x00},
         "02 section-reloc 05 ImmediateByteField: offset=01 section=01 valueHigh=12 line=0007"},
        {{0x02, 0x0F, 0x02, 0x02, 0xFF, 0x34, 0x12},
         "02 section-reloc 0F OffsetByteField: offset=02 section=02 valueHigh=FF line=1234"},
        {{0x02, 0x08, 0x01, 0x02, 0x10, 0x01},
         "02 section-reloc 08 DirectByteField: offset=01 section=02 line=0110"},
        {{0x02, 0x02, 0x01, 0x00}, "02 section-reloc 02 AddressField: offset=01 section=00"},
        {{0x02, 0x10, 0x02, 0x01}, "02 section-reloc 10 OffsetWordField: offset=02 section=01"},
        {{0x02, 0x12, 0x02, 0x01, 0x07, 0x00, 0x78, 0x56, 0x34, 0x12, 0x02},
         "02 section-reloc 12 RelativeWordField: offset=02 section=01 line=0007 location=12345678 size=02"},
        {{0x02, 0x0A, 0x00, 0x01}, "02 section-reloc 0A DataLongField: offset=00 section=01"},
        {{0x03, 0x03, 0x00, 0x01, 0x1A},
         "03 extern-reloc 1A ImmediateByteField low byte: extern=0003 offset=01"},
        {{0x03, 0x00, 0x01, 0x01, 0x1B, 0x12},
         "03 extern-reloc 1B ImmediateByteField high byte: extern=0100 offset=01 droppedLowByte=12"},
        {{0x03, 0x02, 0x00, 0x01, 0x03}, "03 extern-reloc 03 ImmediateByteField: extern=0002 offset=01"},
        {{0x03, 0x00, 0x00, 0x02, 0x0E}, "03 extern-reloc 0E OffsetByteField: extern=0000 offset=02"},
        {{0x03, 0x00, 0x00, 0x01, 0x07}, "03 extern-reloc 07 DirectByteField: extern=0000 offset=01"},
        {{0x03, 0x03, 0x00, 0x01, 0x02}, "03 extern-reloc 02 AddressField: extern=0003 offset=01"},
        {{0x03, 0x00, 0x00, 0x02, 0x0F}, "03 extern-reloc 0F OffsetWordField: extern=0000 offset=02"},
        {{0x03, 0x01, 0x00, 0x01, 0x11, 0x34, 0x12, 0x00, 0x00, 0x02},
         "03 extern-reloc 11 RelativeWordField: extern=0001 offset=01 location=00001234 size=02"},
        {{0x03, 0x00, 0x00, 0x00, 0x09}, "03 extern-reloc 09 DataLongField: extern=0000 offset=00"},
        {{0x06, 0x00, 0x00, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0x01},
         "06 start segment=0000 address=1234 kind=01"},
        {{0x05, 0x01, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "05 location segment=0001 address=FFFFFFFFFFFFFFFFFFFE"},
        {{0x05, 0x00, 0x00, 0x45, 0x23, 0x01, 0, 0, 0, 0, 0, 0, 0}, "05 location segment=0000 address=12345"},
        {{0x01, 0x00}, "01 code 00:"},
        {{0x09, 0x00, 0x01}, "09 align 0100"},
        {{0x09, 0x10, 0x00}, "09 align 0010"},
    };
    for (const Case& c : cases) {
        // The record is followed by the 7E of the stream, which shows that it
        // took exactly its own bytes.
        std::string expected =
            "00013E " + c.line + "\n" + offsetText(kBareStream + c.record.size()) + " 7E end of records\n";
        std::string text = dump(bareFile(c.record));
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "in\n" << text;
    }
}

TEST(ObjectReader, StrayBytesInPaddingAndReservedPlacesShow) {
    Image image;
    Bytes sym = symbolRecord("AB", 1, 0, 0x40 | 0x20, 0, 0);
    sym[3] = 'X';   // after the name's NUL
    sym[52] = 0x01; // bytes 51-53
    sym[58] = 0x02;
    image.publics = {sym};
    image.debug = true;
    image.debugRecords = {0x07, 0x02, 'a', '"', 0x00, 0, 0, 0x05, 0, 0, 0x01, 0x34, 0x12};
    Bytes b = image.build();
    b[100] = 0xAA; // in the reserved block
    std::string text = dump(b);
    EXPECT_NE(text.find("00003B reserved nonzero: 000064=AA\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" name=\"AB\" tail=0058" + std::string(56, '0') +
                        " value=0001 segment=0000 section=00 flags=60(sectionName,40) "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" serial=0000 zero51=000100 zero58=02\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" 07 debug name=\"a\\x22\" flags=00 section=01 value=1234 zero=0000050000\n"),
              std::string::npos)
        << text;
}

TEST(ObjectReader, MalformedFilesNameTheOffset) {
    const Bytes good = bareFile({0x04, 0x00}); // 7E at 0140, publics at 0141
    const Bytes withDebug = [] {
        Image image;
        image.records = {0x04, 0x00};
        image.debug = true; // Q = 0143, where the 7F stands
        return image.build();
    }();
    struct Case {
        const char* what;
        Bytes bytes;
        std::string error;
    };
    auto edited = [](Bytes b, const std::function<void(Bytes&)>& edit) {
        edit(b);
        return b;
    };
    const Case cases[] = {
        {"empty file", {}, "offset 000000: header (59 bytes) runs past the end of the file at 000000"},
        {"truncated header", Bytes(good.begin(), good.begin() + 30),
         "offset 000000: header (59 bytes) runs past the end of the file at 00001E"},
        {"not an object file", edited(good, [](Bytes& b) { b[0] = 'M'; }),
         "offset 000000: signature 4D is not 5A, this is not an object file"},
        {"truncated reserved block", Bytes(good.begin(), good.begin() + 316),
         "offset 00003B: reserved block with the external count (258 bytes) runs past the end of the file at "
         "00013C"},
        {"external count past the end", edited(good, [](Bytes& b) { b[315] = 2; }),
         "offset 00013D: block of 2 external records (118 bytes) runs past the end of the file at 000144"},
        {"section table outside the file", edited(good, [](Bytes& b) { poke32(b, 8, 0x10000); }),
         "offset 000008: section table position 010000 lies outside the file, which ends at 000144"},
        {"section table elsewhere", edited(good, [](Bytes& b) { poke32(b, 8, 0x13E); }),
         "offset 000008: section table position 00013E does not follow the external records, which end at "
         "00013D"},
        {"section count past the end", edited(good, [](Bytes& b) { b[0x13D] = 1; }),
         "offset 00013E: table of 1 section entries (55 bytes) runs past the end of the file at 000144"},
        {"record past the end", Bytes(good.begin(), good.begin() + 0x13F),
         "offset 00013E: section record (2 bytes) runs past the end of the file at 00013F"},
        {"code record past the end", bareFile({0x01, 0x09, 0xAA}),
         "offset 00013E: code record (11 bytes) runs past the end of the file at 000145"},
        {"relocation extras past the end", bareFile({0x02, 0x12, 0x00, 0x00, 0x07}),
         "offset 00013E: type-02 record (11 bytes) runs past the end of the file at 000147"},
        {"unknown record type", bareFile({0x04, 0x00, 0x07, 0x00}), "offset 000140: unknown record type 07"},
        {"alignment 0", bareFile({0x09, 0x00, 0x00}), "offset 00013F: alignment 0000 in an alignment record"},
        {"unknown type-02 sub-code", bareFile({0x02, 0x11, 0x00, 0x00}),
         "offset 00013F: sub-code 11 is not known in a type-02 record"},
        {"unknown type-03 sub-code", bareFile({0x03, 0x00, 0x00, 0x00, 0x12}),
         "offset 000142: sub-code 12 is not known in a type-03 record"},
        {"unknown start kind", bareFile({0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03}),
         "offset 00014B: start-address kind 03 is neither 01 nor 02"},
        {"stream without 7E", Bytes(good.begin(), good.begin() + 0x140),
         "offset 000140: the file ends inside the record stream, before its end byte 7E"},
        {"public block elsewhere", edited(good, [](Bytes& b) { poke32(b, 4, 0x142); }),
         "offset 000004: public block position 000142 does not follow the records, which end at 000141"},
        {"public count past the end", edited(good, [](Bytes& b) { b[0x141] = 1; }),
         "offset 000143: block of 1 public records (59 bytes) runs past the end of the file at 000144"},
        {"debug block outside the file", edited(withDebug, [](Bytes& b) { poke32(b, 12, 0x200); }),
         "offset 00000C: debug-symbol block position 000200 lies outside the file, which ends at 000144"},
        {"debug record past the end", edited(withDebug, [](Bytes& b) { b.back() = 0x07; }),
         "offset 000143: debug-symbol record (2 bytes) runs past the end of the file at 000144"},
        {"unknown debug record", edited(withDebug, [](Bytes& b) { b.back() = 0x01; }),
         "offset 000143: unknown record type 01 in the debug-symbol block"},
        {"debug record without a debug block", edited(good, [](Bytes& b) { b.insert(b.end() - 1, 0x07); }),
         "offset 000143: found 07 where the end byte 7F belongs (the header gives no debug-symbol block)"},
        {"missing 7F", Bytes(good.begin(), good.end() - 1),
         "offset 000143: the file ends without its end byte 7F"},
        {"bytes after 7F",
         edited(good,
                [](Bytes& b) {
                    b.insert(b.end(), {0x00, 0x7F});
                }),
         "offset 000144: 2 bytes follow the end byte 7F"},
    };
    ASSERT_EQ(good.size(), 0x144u);
    ASSERT_EQ(readError(good), "no error");
    ASSERT_EQ(readError(withDebug), "no error");
    for (const Case& c : cases) EXPECT_EQ(readError(c.bytes), c.error) << c.what;
}

TEST(ObjectReader, EveryTruncationIsAnError) {
    // Cutting a valid file anywhere gives an error, never a crash. The offset
    // named is at or before the cut, or a header position found to be wrong.
    const Bytes full = smallProgram().build();
    for (size_t cut = 0; cut < full.size(); ++cut) {
        Bytes part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        ObjectFile file;
        ReadError error;
        ASSERT_FALSE(readObjectFile(part, file, error)) << cut;
        EXPECT_FALSE(error.message.empty()) << cut;
        EXPECT_TRUE(error.offset <= cut || error.offset == 4 || error.offset == 8 || error.offset == 12)
            << cut << ": " << formatReadError(error);
    }
}

TEST(ObjectReader, Value80Text) {
    EXPECT_EQ(formatValue80(Value80()), "0000");
    EXPECT_EQ(formatValue80(Value80::fromWide(0xABC)), "0ABC");
    EXPECT_EQ(formatValue80(Value80::fromWide(0x10000)), "10000");
    EXPECT_EQ(formatValue80(Value80::allOnes()), "FFFFFFFFFFFFFFFFFFFF");
}

namespace {

// The relocation records that follow the last code record of `source`,
// assembled without an error, as v6809dump shows them without their offsets;
// the code record itself comes first.
std::vector<std::string> lastCodeAndRecords(const std::string& source) {
    test::Result r = test::assemble(source, {"-q", "-N"});
    EXPECT_EQ(r.status, 0) << r.out();
    std::vector<std::string> lines;
    std::istringstream text(dump(r.platform.files["prog.obj"]));
    std::string line;
    while (std::getline(text, line)) {
        std::string item = line.size() > 7 ? line.substr(7) : line;
        if (item.compare(0, 8, "01 code ") == 0) {
            lines = {item};
        } else if (!lines.empty() && (item.compare(0, 3, "02 ") == 0 || item.compare(0, 3, "03 ") == 0)) {
            lines.push_back(item);
        } else if (!lines.empty() && lines.back().compare(0, 3, "7E ") != 0) {
            lines.push_back("7E");
        }
    }
    while (!lines.empty() && lines.back() == "7E") lines.pop_back();
    return lines;
}

} // namespace

// Each field of a relocatable or external value gets the record that makes
// the linker write what the same line assembled at its final address holds,
// or refuse the link. START is at $0000 of CODE, MSG at $0002 of DATA, V at
// $0000 of PAGE0; the line is the source's last.
TEST(Relocation, EveryFieldOfARelocatableValueGetsItsRecord) {
    const std::string sections = "START NOP\n DATA\n RMB 2\nMSG FCB 0\n CODE\n"; // the line is line 6
    const std::string page0 = " PAGE0\nV RMB 1\n CODE\n";                        // the line is line 4
    struct Case {
        std::string prelude;
        const char* line;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // 8-bit values: the value's next byte and the line go with the field.
        {sections,
         " LDA #MSG",
         {"01 code 02: 86 02",
          "02 section-reloc 05 ImmediateByteField: offset=01 section=01 valueHigh=00 line=0006"}},
        {sections,
         " CMPB #MSG+1",
         {"01 code 02: C1 03",
          "02 section-reloc 05 ImmediateByteField: offset=01 section=01 valueHigh=00 line=0006"}},
        {sections,
         " FCB 1,MSG",
         {"01 code 02: 01 02",
          "02 section-reloc 05 ImmediateByteField: offset=01 section=01 valueHigh=00 line=0006"}},
        // $0002 - $1000 is $F002 in 16 bits: no range fault here, the linker decides.
        {sections,
         " LDA #MSG-$1000",
         {"01 code 02: 86 02",
          "02 section-reloc 05 ImmediateByteField: offset=01 section=01 valueHigh=F0 line=0006"}},
        {sections,
         " LDA <MSG,X",
         {"01 code 03: A6 88 02",
          "02 section-reloc 0F OffsetByteField: offset=02 section=01 valueHigh=00 line=0006"}},
        {page0,
         " LDA V,X",
         {"01 code 03: A6 88 00",
          "02 section-reloc 0F OffsetByteField: offset=02 section=02 valueHigh=00 line=0004"}},
        {page0,
         " LDA #V",
         {"01 code 02: 86 00",
          "02 section-reloc 05 ImmediateByteField: offset=01 section=02 valueHigh=00 line=0004"}},
        {page0,
         " LDA V",
         {"01 code 02: 96 00", "02 section-reloc 08 DirectByteField: offset=01 section=02 line=0004"}},
        // A selected byte keeps its record, in the last byte of a wider field.
        {sections,
         " LDA #<MSG",
         {"01 code 02: 86 02", "02 section-reloc 03 ImmediateByteField low byte: offset=01 section=01"}},
        {sections,
         " LDA #>MSG",
         {"01 code 02: 86 00",
          "02 section-reloc 04 ImmediateByteField high byte: offset=01 section=01 droppedLowByte=02"}},
        {sections,
         " FDB <MSG",
         {"01 code 02: 00 02", "02 section-reloc 03 ImmediateByteField low byte: offset=01 section=01"}},
        {sections,
         " LDX #>MSG",
         {"01 code 03: 8E 00 00",
          "02 section-reloc 04 ImmediateByteField high byte: offset=02 section=01 droppedLowByte=02"}},
        {" EXTERN E\n",
         " FDB >E",
         {"01 code 02: 00 00",
          "03 extern-reloc 1B ImmediateByteField high byte: extern=0000 offset=01 droppedLowByte=00"}},
        // A label of CODE is addressed extended, and its section decides the record.
        {sections,
         " JMP START",
         {"01 code 03: 7E 00 00", "02 section-reloc 02 AddressField: offset=01 section=00"}},
        {sections,
         " LDX #MSG+START-START",
         {"01 code 03: 8E 00 02", "02 section-reloc 02 AddressField: offset=01 section=01"}},
        {sections,
         " LDX #START+MSG-START",
         {"01 code 03: 8E 00 02", "02 section-reloc 02 AddressField: offset=01 section=01"}},
        // A filled block of a relocatable value: a record for every unit.
        {sections,
         " BLKW 2,MSG",
         {"01 code 04: 00 02 00 02", "02 section-reloc 02 AddressField: offset=00 section=01",
          "02 section-reloc 02 AddressField: offset=02 section=01"}},
        {" EXTERN E\n",
         " BLKB 2,E+1",
         {"01 code 02: 01 01", "03 extern-reloc 03 ImmediateByteField: extern=0000 offset=00",
          "03 extern-reloc 03 ImmediateByteField: extern=0000 offset=01"}},
        // PC-relative within its own section: no record, for a PAGE0 label too
        // (V at 0, the line at 2: 0 - (2 + 4) + 1).
        {sections, " LEAX START,PCR", {"01 code 03: 30 8C FC"}},
        {" PAGE0\nV RMB 1\nW RMB 1\n", " LEAX V,PCR", {"01 code 03: 30 8C FB"}},
        // A constant defined in PAGE0 is an offset by its value.
        {" PAGE0\nK EQU 200\n CODE\n", " LDA K,X", {"01 code 04: A6 89 00 C8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lastCodeAndRecords(c.prelude + c.line + "\n"), c.expected);
    }
}
