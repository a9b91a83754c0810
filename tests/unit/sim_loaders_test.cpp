// The simulator's image loaders and its symbol-file reader, on files held in
// memory. Every record's checksum below is worked out by hand from the format's
// definition: S-records take the ones' complement of the low byte of the sum of
// count, address and data; Intel HEX the two's complement of the sum of all
// bytes before it. Object files are assembled from small sources, and the bytes
// they load come from the 6809 opcode map.
#include "TestSupport.h"
#include "sim/Loaders.h"
#include "sim/SymbolFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace v6809;
using namespace v6809::sim;

namespace {

using Bytes = std::vector<uint8_t>;

std::string bin(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

struct File {
    std::string name;
    std::string content;
    std::optional<uint16_t> raw = std::nullopt; // load address of a raw image
};

struct Chunk {
    uint16_t address;
    Bytes bytes;
};

struct LoadResult {
    bool ok = false;
    LoadedImage image;
    std::vector<std::string> errors;
};

LoadResult load(MemoryPlatform& p, const std::vector<File>& files,
                const link::LinkOptions& linkOptions = {}) {
    LoadOptions options;
    options.link = linkOptions;
    for (const File& f : files) {
        if (f.name.rfind("none", 0) != 0) // "none...": a file that does not exist
            p.files[f.name] = Bytes(f.content.begin(), f.content.end());
        options.files.push_back({f.name, f.raw});
    }
    LoadResult r;
    r.ok = loadImages(p, options, r.image, r.errors);
    return r;
}

LoadResult load(const std::vector<File>& files) {
    MemoryPlatform p;
    return load(p, files);
}

// The image holds exactly these chunks (each a run of loaded bytes) and nothing else.
void expectImage(const LoadedImage& image, const std::vector<Chunk>& chunks) {
    std::vector<LoadedImage::Run> runs = image.runs();
    ASSERT_EQ(runs.size(), chunks.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
        SCOPED_TRACE("chunk " + std::to_string(i));
        EXPECT_EQ(runs[i].address, chunks[i].address);
        ASSERT_EQ(runs[i].length, chunks[i].bytes.size());
        Bytes held(image.bytes.begin() + chunks[i].address,
                   image.bytes.begin() + chunks[i].address +
                       static_cast<std::ptrdiff_t>(chunks[i].bytes.size()));
        EXPECT_EQ(held, chunks[i].bytes);
    }
}

// LDA #$41, SWI at $1000 in each format.
const std::string kSrec = "S0030000FC\nS106100086413FE3\nS5030001FB\nS9031000EC\n";
const std::string kHex = ":0310000086413FE7\n:0400000500001000E7\n:00000001FF\n";
const std::string kDecb = bin({0x00, 0x00, 0x03, 0x10, 0x00, 0x86, 0x41, 0x3F, 0xFF, 0x00, 0x00, 0x10, 0x00});
const Bytes kProgram = {0x86, 0x41, 0x3F};

TEST(SimLoaders, DetectsTheFormatByContent) {
    std::string header(59, '\0');
    header[0] = 0x5A;
    header[1] = 0x0F;
    header[3] = 0x04;
    header[16] = 0x04;
    std::string notHeader = header;
    notHeader[3] = 0x05;
    struct Case {
        std::string content;
        ImageFormat format;
    };
    const std::vector<Case> cases = {
        {kSrec, ImageFormat::SRecords},
        {"\r\n\n  S106100086413FE3\n", ImageFormat::SRecords}, // after blank lines
        {kHex, ImageFormat::IntelHex},
        {"\n:00000001FF\n", ImageFormat::IntelHex},
        {kDecb, ImageFormat::Decb},
        {bin({0x00}), ImageFormat::Decb}, // a broken one, named as such
        {header, ImageFormat::Object},
        {notHeader, ImageFormat::Unknown},            // a constant header byte differs
        {header.substr(0, 58), ImageFormat::Unknown}, // shorter than a header
        {"Z80 code", ImageFormat::Unknown},
        {"SX", ImageFormat::Unknown},
        {"S", ImageFormat::Unknown},
        {bin({0xFF, 0x00, 0x00, 0x10, 0x00}), ImageFormat::Unknown},
        {"", ImageFormat::Unknown},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const std::string& c = cases[i].content;
        EXPECT_EQ(detectImageFormat({reinterpret_cast<const uint8_t*>(c.data()), c.size()}), cases[i].format);
    }
    EXPECT_STREQ(formatName(ImageFormat::SRecords), "S-records");
    EXPECT_STREQ(formatName(ImageFormat::Raw), "raw image");
}

TEST(SimLoaders, LoadsEachFormat) {
    struct Case {
        const char* what;
        std::vector<File> files;
        std::vector<Chunk> chunks;
        std::optional<uint16_t> start;
        std::string startFile;
    };
    const std::vector<Case> cases = {
        {"S-records with header, count and S9", {{"p.s19", kSrec}}, {{0x1000, kProgram}}, 0x1000, "p.s19"},
        {"CR LF, blank lines, lower-case digits, no final line feed",
         {{"p.s19", "\r\nS106100086413fe3\r\n\r\n \t\r\nS9031000ec"}},
         {{0x1000, kProgram}},
         0x1000,
         "p.s19"},
        {"S2 and S3 below $10000, S8 start",
         {{"p.s28", "S205002000AA30\nS30600003000BB0E\nS804001000EB\n"}},
         {{0x2000, {0xAA}}, {0x3000, {0xBB}}},
         0x1000,
         "p.s28"},
        {"S6 count, S7 start",
         {{"p.s37", "S106100086413FE3\nS604000001FA\nS70500001000EA\n"}},
         {{0x1000, kProgram}},
         0x1000,
         "p.s37"},
        {"S9 0000 is no start address",
         {{"p.s19", "S106100086413FE3\nS9030000FC\n"}},
         {{0x1000, kProgram}},
         std::nullopt,
         ""},
        {"Intel HEX with a linear start", {{"p.hex", kHex}}, {{0x1000, kProgram}}, 0x1000, "p.hex"},
        {"Intel HEX segment base and segment start",
         {{"p.hex", ":020000020100FB\n:01002000558A\n:0400000301000010E8\n:00000001FF\n"}},
         {{0x1020, {0x55}}},
         0x1010,
         "p.hex"},
        {"Intel HEX linear base 0, no start",
         {{"p.hex", ":020000040000FA\r\n:0310000086413FE7\r\n:00000001FF\r\n"}},
         {{0x1000, kProgram}},
         std::nullopt,
         ""},
        {"DECB", {{"p.bin", kDecb}}, {{0x1000, kProgram}}, 0x1000, "p.bin"},
        {"DECB of two blocks",
         {{"p.bin", bin({0x00, 0x00, 0x01, 0x20, 0x00, 0xAA, 0x00, 0x00, 0x02, 0x30, 0x00, 0xBB, 0xCC, 0xFF,
                         0x00, 0x00, 0x30, 0x00})}},
         {{0x2000, {0xAA}}, {0x3000, {0xBB, 0xCC}}},
         0x3000,
         "p.bin"},
        {"DECB with an empty block",
         {{"p.bin", bin({0x00, 0x00, 0x00, 0x40, 0x00, 0xFF, 0x00, 0x00, 0x40, 0x00})}},
         {},
         0x4000,
         "p.bin"},
        {"raw image up to $FFFF",
         {{"rom", bin({0x7E, 0xF0, 0x00}), 0xFFFD}},
         {{0xFFFD, {0x7E, 0xF0, 0x00}}},
         std::nullopt,
         ""},
        {"a load address takes any content as raw",
         {{"p.s19", "S1", 0x0100}},
         {{0x0100, {'S', '1'}}},
         std::nullopt,
         ""},
        {"several files into one image; the first start wins",
         {{"a.s19", kSrec},
          {"b.hex", ":01200000AA35\n:00000001FF\n"},
          {"c.bin", bin({0x00, 0x00, 0x01, 0x30, 0x00, 0xBB, 0xFF, 0x00, 0x00, 0x30, 0x00})}},
         {{0x1000, kProgram}, {0x2000, {0xAA}}, {0x3000, {0xBB}}},
         0x1000,
         "a.s19"},
        {"the start comes from the first file that has one",
         {{"a.hex", ":01200000AA35\n:00000001FF\n"}, {"b.bin", kDecb}},
         {{0x1000, kProgram}, {0x2000, {0xAA}}},
         0x1000,
         "b.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadResult r = load(c.files);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.errors, std::vector<std::string>{});
        expectImage(r.image, c.chunks);
        EXPECT_EQ(r.image.start, c.start);
        EXPECT_EQ(r.image.startFile, c.startFile);
    }
}

TEST(SimLoaders, EveryFaultNamesTheFileAndWhere) {
    struct Case {
        std::vector<File> files;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        // S-records
        {{{"p.s19", "S106100086413FE4\nS9031000EC\n"}},
         {"p.s19: line 1: the checksum is $E4, the record's bytes give $E3"}},
        {{{"p.s19", "S10610008G413FE3\n"}}, {"p.s19: line 1, column 10: 'G' is not a hexadecimal digit"}},
        {{{"p.s19", "S106100086413F\n"}},
         {"p.s19: line 1: the count $06 asks for 12 hexadecimal digits after it, but 10 characters follow"}},
        {{{"p.s19", "S106100086413FE3 \n"}},
         {"p.s19: line 1: the count $06 asks for 12 hexadecimal digits after it, but 13 characters follow"}},
        {{{"p.s19", "S1\n"}}, {"p.s19: line 1, column 3: the line ends inside a byte"}},
        {{{"p.s19", "S1021000ED\n"}},
         {"p.s19: line 1, column 3: the count $02 is too small for an S1 record, which has at least 3 bytes "
          "after it"}},
        {{{"p.s19", "S4030000FC\n"}}, {"p.s19: line 1, column 2: S4 is not a record type"}},
        {{{"p.s19", "S106100086413FE3\nX\n"}},
         {"p.s19: line 2, column 1: an S-record begins with S, not 'X'"}},
        {{{"p.s19", "S106100086413FE3\nS\x07\n"}},
         {"p.s19: line 2, column 2: an S-record's type is a digit"}},
        {{{"p.s28", "S20501000055A4\nS9031000EC\n"}}, {"p.s28: line 1: the address $10000 lies above $FFFF"}},
        {{{"p.s19", "S105FFFF1122C9\n"}}, {"p.s19: line 1: the 2 bytes at $FFFF run past $FFFF"}},
        {{{"p.s19", "S106100086413FE3\nS1041001AA40\n"}}, {"p.s19: line 2: $1001 is loaded twice"}},
        {{{"p.s19", "S106100086413FE3\nS5030002FA\nS9031000EC\n"}},
         {"p.s19: line 2: S5 counts 2 data records, the file has 1 before it"}},
        {{{"p.s19", "S9041000FFEC\n"}}, {"p.s19: line 1: an S9 record holds no data, this one 1 byte"}},
        {{{"p.s28", "S804010000FA\n"}}, {"p.s28: line 1: the start address $10000 lies above $FFFF"}},
        {{{"p.s19", "S106100086413FE3\n\n"}},
         {"p.s19: after line 2: the file ends without an end record (S7, S8 or S9)"}},
        {{{"p.s19", "S9031000EC\nS106100086413FE3\n"}},
         {"p.s19: line 2: a record after the end record on line 1"}},
        // Intel HEX
        {{{"p.hex", ":0310000086413FE8\n:00000001FF\n"}},
         {"p.hex: line 1: the checksum is $E8, the record's bytes need $E7"}},
        {{{"p.hex", ":020000040001F9\n:01000000AA55\n:00000001FF\n"}},
         {"p.hex: line 2: the address $10000 lies above $FFFF"}},
        {{{"p.hex", ":02FFFF001122CD\n:00000001FF\n"}},
         {"p.hex: line 1: the 2 bytes at $FFFF run past $FFFF"}},
        {{{"p.hex", ":00000006FA\n"}}, {"p.hex: line 1: record type $06 is not known (00 to 05)"}},
        {{{"p.hex", ":0100000201FC\n"}}, {"p.hex: line 1: a type 02 record holds 2 data bytes, this one 1"}},
        {{{"p.hex", ":0400000500010000F6\n:00000001FF\n"}},
         {"p.hex: line 1: the start address $10000 lies above $FFFF"}},
        {{{"p.hex", ":0400000500001000E7\n:0400000500001000E7\n:00000001FF\n"}},
         {"p.hex: line 2: a second start address; the first is on line 1"}},
        {{{"p.hex", ":0310000086413FE7\n0310000086413FE7\n"}},
         {"p.hex: line 2, column 1: an Intel HEX record begins with ':', not '0'"}},
        {{{"p.hex", ":0310000086413FE7\n"}},
         {"p.hex: after line 1: the file ends without an end record (type 01)"}},
        {{{"p.hex", ":00000001FF\n:00000001FF\n"}},
         {"p.hex: line 2: a record after the end record on line 1"}},
        {{{"p.hex", ":0310000086413FE7\n:011001005599\n:00000001FF\n"}},
         {"p.hex: line 2: $1001 is loaded twice"}},
        // DECB
        {{{"p.bin", bin({0x00, 0x00, 0x05, 0x10, 0x00, 0x86, 0x41})}},
         {"p.bin: offset 000000: the DECB block of 5 bytes at $1000 runs past the end of the file"}},
        {{{"p.bin", bin({0x00, 0x00, 0x01, 0x10, 0x00, 0x86})}},
         {"p.bin: offset 000006: the file ends without the DECB end block (FF 00 00 exec)"}},
        {{{"p.bin", bin({0x00, 0x00, 0x01, 0x10, 0x00, 0x86, 0x55})}},
         {"p.bin: offset 000006: a DECB block begins with 00 (data) or FF (end), not 55"}},
        {{{"p.bin", bin({0x00, 0x00, 0x01, 0x10, 0x00, 0x86, 0xFF, 0x00, 0x01, 0x10, 0x00})}},
         {"p.bin: offset 000007: the DECB end block has $0001 where 0000 belongs"}},
        {{{"p.bin", bin({0x00, 0x00, 0x01, 0x10, 0x00, 0x86, 0xFF, 0x00, 0x00, 0x10, 0x00, 0x00})}},
         {"p.bin: offset 00000B: 1 byte follows the DECB end block"}},
        {{{"p.bin", bin({0x00, 0x00, 0x01, 0x10, 0x00, 0x86, 0xFF, 0x00})}},
         {"p.bin: offset 000006: the DECB end block (5 bytes) runs past the end of the file at 000008"}},
        {{{"p.bin", bin({0x00, 0x00, 0x02, 0xFF, 0xFF, 0x11, 0x22, 0xFF, 0x00, 0x00, 0x10, 0x00})}},
         {"p.bin: offset 000000: the DECB block of 2 bytes at $FFFF runs past $FFFF"}},
        {{{"p.bin", bin({0x00, 0x00, 0x01, 0x10, 0x00, 0x86, 0x00, 0x00, 0x02, 0x0F, 0xFF, 0xAA, 0xBB, 0xFF,
                         0x00, 0x00, 0x10, 0x00})}},
         {"p.bin: offset 00000C: $1000 is loaded twice"}},
        // raw
        {{{"rom", bin({1, 2, 3}), 0xFFFE}},
         {"rom: offset 000002: the raw image of 3 bytes loaded at $FFFE runs past $FFFF"}},
        // any file
        {{{"empty.s19", ""}}, {"empty.s19: the file is empty"}},
        {{{"empty.rom", "", 0x1000}}, {"empty.rom: the file is empty"}},
        {{{"none.s19", ""}}, {"none.s19: cannot be opened"}},
        {{{"x.bin", "Z80 code"}},
         {"x.bin: neither S-records, Intel HEX, a DECB binary nor an object file (--load ADDR loads it as a "
          "raw "
          "image)"}},
        {{{"a.s19", kSrec}, {"b.hex", ":01100200AA43\n:00000001FF\n"}},
         {"b.hex: $1002 is loaded already, by a.s19"}},
        {{{"a.s19", "S106100086413FE4\n"}, {"b.hex", ":00000006FA\n"}},
         {"a.s19: line 1: the checksum is $E4, the record's bytes give $E3",
          "b.hex: line 1: record type $06 is not known (00 to 05)"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].files.front().name);
        LoadResult r = load(cases[i].files);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errors, cases[i].errors);
    }
}

TEST(SimLoaders, RefusesAFileLargerThan16MiB) {
    MemoryPlatform p;
    p.files["big.s19"] = Bytes(kMaxImageFileSize + 1, '\n');
    LoadOptions options;
    options.files.push_back({"big.s19", std::nullopt});
    LoadedImage image;
    std::vector<std::string> errors;
    EXPECT_FALSE(loadImages(p, options, image, errors));
    EXPECT_EQ(errors, std::vector<std::string>{"big.s19: larger than 16 MiB, the most that is read"});
}

TEST(SimLoaders, RunsAndTheResetVector) {
    LoadResult r =
        load({{"vec", bin({0xF0, 0x00}), 0xFFFE}, {"lo", bin({1, 2}), 0x0000}, {"mid", bin({3}), 0x8000}});
    ASSERT_TRUE(r.ok);
    expectImage(r.image, {{0x0000, {1, 2}}, {0x8000, {3}}, {0xFFFE, {0xF0, 0x00}}});
    EXPECT_EQ(r.image.resetVector(), std::optional<uint16_t>(0xF000));

    LoadResult half = load({{"vec", bin({0x00}), 0xFFFF}});
    ASSERT_TRUE(half.ok);
    EXPECT_EQ(half.image.resetVector(), std::nullopt);
}

// Object files, assembled in memory, are linked on the fly as v6809link would.
struct Source {
    std::string name; // without .asm; the object is NAME.obj
    std::string text;
};

void assemble(MemoryPlatform& p, const std::vector<Source>& sources) {
    for (const Source& s : sources) {
        test::addFile(p, s.name + ".asm", s.text);
        p.output.clear();
        ASSERT_EQ(runMain(p, {"-q", s.name, "-N"}), 0) << s.name << ".asm:\n" << p.output;
    }
}

TEST(SimLoaders, LinksObjectFilesOnTheFly) {
    struct Case {
        const char* what;
        std::vector<Source> sources;
        std::vector<File> files; // besides the objects, which are named in `order`
        std::vector<std::string> order;
        uint16_t base;                                // --base
        std::vector<link::SectionPlacement> sections; // --section
        std::vector<Chunk> chunks;
        std::optional<uint16_t> start;
        std::string startFile;
        // The publics and debug symbols at their linked addresses, by address.
        std::vector<std::pair<std::string, uint16_t>> symbols = {};
    };
    const std::vector<Case> cases = {
        {"a program at its origin with a start address",
         {{"a", " ORG $1000\nSTART LDA #$41\n SWI\n END START\n"}},
         {},
         {"a.obj"},
         0,
         {},
         {{0x1000, kProgram}},
         0x1000,
         "a.obj"},
        {"its labels, with SYMBOLS",
         {{"a", " SYMBOLS\n ORG $1000\nSTART LDA #$41\nEND2 SWI\n END START\n"}},
         {},
         {"a.obj"},
         0,
         {},
         {{0x1000, kProgram}},
         0x1000,
         "a.obj",
         {{"START", 0x1000}, {"END2", 0x1002}}},
        {"a section without origin follows --base",
         {{"a", " LDX #HERE\nHERE SWI\n END\n"}},
         {},
         {"a.obj"},
         0x2000,
         {},
         {{0x2000, {0x8E, 0x20, 0x03, 0x3F}}},
         std::nullopt,
         ""},
        {"--section places a section",
         {{"a", " CODE\n FCB 1\n DATA\n FCB 2\n END\n"}},
         {},
         {"a.obj"},
         0x2000,
         {{"DATA", 0x5000}},
         {{0x2000, {0x01}}, {0x5000, {0x02}}},
         std::nullopt,
         ""},
        {"two objects share an external, other files between them",
         {{"a", " EXTERN SUB\n JSR SUB\n END\n"}, {"b", " GLOBAL SUB\nSUB RTS\n END\n"}},
         {{"x.s19", "S1046000AAF1\nS90360009C\n"}},
         {"a.obj", "x.s19", "b.obj"},
         0x4000,
         {},
         {{0x4000, {0xBD, 0x40, 0x03, 0x39}}, {0x6000, {0xAA}}},
         0x6000,
         "x.s19",
         {{"SUB", 0x4003}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPlatform p;
        assemble(p, c.sources);
        link::LinkOptions linkOptions;
        linkOptions.base = c.base;
        linkOptions.sections = c.sections;
        std::vector<File> files;
        for (const std::string& name : c.order) {
            bool other = false;
            for (const File& f : c.files)
                if (f.name == name) {
                    files.push_back(f);
                    other = true;
                }
            if (!other) files.push_back({name, std::string(p.files[name].begin(), p.files[name].end())});
        }
        LoadResult r = load(p, files, linkOptions);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.errors, std::vector<std::string>{});
        expectImage(r.image, c.chunks);
        EXPECT_EQ(r.image.start, c.start);
        EXPECT_EQ(r.image.startFile, c.startFile);
        std::vector<std::pair<std::string, uint16_t>> symbols;
        for (const link::SymbolAddress& sa : r.image.symbols) symbols.push_back({sa.name, sa.address});
        EXPECT_EQ(symbols, c.symbols);
    }
}

TEST(SimLoaders, ObjectFaultsComeFromTheLinker) {
    MemoryPlatform p;
    assemble(p, {{"e", " END\n"},
                 {"a", " ORG $1000\n GLOBAL X\nX LDA #$41\n SWI\n END\n"},
                 {"b", " GLOBAL X\nX RTS\n END\n"}});
    // An empty program: header 59, reserved 256, external count 2, section
    // table 1 + 3 * 55, records 04 00 7E, public count 2, and 7F: 489 bytes.
    ASSERT_EQ(p.files["e.obj"].size(), 489u);
    p.files["cut.obj"] = Bytes(p.files["e.obj"].begin(), p.files["e.obj"].end() - 1);
    p.files["c.s19"] = Bytes(kSrec.begin(), kSrec.end());

    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {{"cut.obj"}, {"cut.obj: offset 0001E8: the file ends without its end byte 7F"}},
        {{"a.obj", "b.obj"}, {"symbol X is public in both a.obj and b.obj"}},
        {{"c.s19", "a.obj"}, {"a.obj: $1000 is loaded already, by c.s19"}},
        {{"e.obj", "a.obj", "c.s19"}, {"c.s19: $1000 is loaded already, by e.obj and a.obj"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.front());
        LoadOptions options;
        for (const std::string& f : c.files) options.files.push_back({f, std::nullopt});
        LoadedImage image;
        std::vector<std::string> errors;
        EXPECT_FALSE(loadImages(p, options, image, errors));
        EXPECT_EQ(errors, c.errors);
    }
}

TEST(SimSymbolFile, ReadsSymbolFilesAndMaps) {
    using Names = std::vector<std::pair<std::string, uint16_t>>;
    struct Case {
        const char* what;
        std::string text;
        Names names;
    };
    const std::vector<Case> cases = {
        {"EQU lines with comments and every way of writing a number",
         "* symbols of prog\n\nSTART EQU $1000\nLOOP equ $1003 ; the loop\n; a comment\n  TABLE\tEQU\t2000H\n"
         "_END EQU 0x2010\nCOUNT EQU 16 * sixteen\n",
         {{"START", 0x1000}, {"LOOP", 0x1003}, {"TABLE", 0x2000}, {"_END", 0x2010}, {"COUNT", 0x0010}}},
        {"CR LF line ends", "A EQU $0001\r\nB EQU $FFFF\r\n", {{"A", 0x0001}, {"B", 0xFFFF}}},
        {"constants outside $0000-$FFFF are not addresses",
         "BIG EQU $12345\nNEG EQU -$0001\nOK EQU $FFFF\n",
         {{"OK", 0xFFFF}}},
        {"a name given twice with one value", "A EQU $10\nA EQU 16\n", {{"A", 0x0010}}},
        {"the linker's map",
         "Sections\n"
         "  Section Address     Size   Placed     Files\n"
         "  CODE    $1000-$1012 $0013  origin     a.obj\n"
         "\n"
         "Symbols by name\n"
         "  START  $1000 a.obj\n"
         "  TABLE  $1010 my file.obj\n"
         "  K      -$0001 a.obj\n"
         "\n"
         "Symbols by address\n"
         "  -$0001 K      a.obj\n"
         "  $1000  START  a.obj\n"
         "  $1010  TABLE  my file.obj\n"
         "\n"
         "Start address $1000 (a.obj)\n",
         {{"START", 0x1000}, {"TABLE", 0x1010}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SymbolMap symbols;
        std::string fault;
        ASSERT_TRUE(readSymbols(c.text, symbols, fault)) << fault;
        EXPECT_EQ(symbols.size(), c.names.size());
        for (const auto& [name, address] : c.names) {
            EXPECT_EQ(symbols.address(name), std::optional<uint16_t>(address)) << name;
            EXPECT_EQ(symbols.namesAt(address).front(), name);
        }
    }

    SymbolMap shared;
    std::string fault;
    ASSERT_TRUE(readSymbols("A EQU $1000\nC EQU $2000\nB EQU $1000\n", shared, fault)) << fault;
    EXPECT_EQ(shared.namesAt(0x1000), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(shared.namesAt(0x1001), std::vector<std::string>{});
    EXPECT_EQ(shared.address("D"), std::nullopt);
}

TEST(SimSymbolFile, AMalformedLineIsAnErrorNamingIt) {
    struct Case {
        std::string text;
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"START $1000\n", "line 1: EQU must follow the name START"},
        {"* ok\n1START EQU $10\n", "line 2: a symbol name begins with a letter, _ or $, not '1'"},
        {"A EQU\n", "line 1: a value must follow EQU"},
        {"A EQU $10G\n", "line 1: $10G is not a value ($1234, 1234H, 0x1234 or 4660)"},
        {"A EQU $10 extra\n", "line 1: only a comment may follow the value, not extra"},
        {"A EQU $10\nA EQU $20\n", "line 2: A is given a second value; line 1 gave it another"},
        {"Sections\n  CODE $0000\n", "after line 2: the map has no \"Symbols by name\""},
        {"Sections\n\nSymbols by name\n  ONLYNAME\n",
         "line 4: a line of \"Symbols by name\" holds a name, a value and a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SymbolMap symbols;
        std::string fault;
        EXPECT_FALSE(readSymbols(c.text, symbols, fault));
        EXPECT_EQ(fault, c.fault);
    }

    MemoryPlatform p;
    test::addFile(p, "bad.sym", "A EQU\n");
    SymbolMap symbols;
    std::string fault;
    EXPECT_FALSE(loadSymbolFile(p, "none.sym", symbols, fault));
    EXPECT_EQ(fault, "none.sym: cannot be opened");
    EXPECT_FALSE(loadSymbolFile(p, "bad.sym", symbols, fault));
    EXPECT_EQ(fault, "bad.sym: line 1: a value must follow EQU");
}

} // namespace
