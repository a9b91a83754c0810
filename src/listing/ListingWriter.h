#pragma once
#include "platform/Platform.h"
#include "source/CharClass.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace v6809 {

struct Assembler;

// Listing lines, pages and the three destinations: terminal, printer, disk.
struct ListingWriter {
    static constexpr size_t kFileBlock = 8192;
    // A text of up to kDirectText characters is copied into the disk block in
    // one piece and put right there, with up to kDirectFeeds line feeds
    // widened to CR LF; the block has room for it behind a block's worth.
    static constexpr size_t kDirectText = 1024;
    static constexpr size_t kDirectFeeds = 16;
    static constexpr size_t kBlockRoom = kFileBlock + kDirectText + kDirectFeeds;
    static constexpr int kCodeField = 16;
    static constexpr int kContinuationIndent = 32;
    // The column of --cycles behind the code field, so that the text begins at column 41.
    static constexpr int kCyclesField = 6;
    static constexpr unsigned kNarrowestPage =
        52; // PW: the symbol listing needs 51 columns and one reference
    // What a symbol line holds before its references: the defining line, the
    // name, the value (32 + 15 + the address digits).
    static constexpr unsigned kSymbolColumns = 51;

    std::string listingLine;
    bool listPassOne = false;
    uint16_t pageLength = 67; // a new page begins when lineCountOnPage reaches it
    uint16_t lineWidth = 132; // output wraps when the column reaches it
    uint16_t lineCountOnPage = 0;
    uint8_t topMargin = 0;
    uint16_t pageNumber = 1;
    std::string titleLine;
    std::string subtitleLine;
    int column = 0;
    bool listSkippedLines = true; // CONDLIST
    bool listAllDataBytes = true; // ASCLIST
    bool macroListing = true;     // MACLIST
    uint8_t xrefColumns = 11;

    Platform::Handle file = Platform::kNoFile;
    std::array<uint8_t, kBlockRoom> fileBlock{};
    size_t fileFill = 0;

    void startPass();
    bool pageFull() const { return lineCountOnPage >= pageLength; }
};

// References on one symbol line, from the line width: at the start of pass 2,
// and by the PW directive, which gives narrow pages one column less. At least
// one reference always fits.
uint8_t xrefColumnsForPass(uint16_t lineWidth);
uint8_t xrefColumnsForDirective(uint16_t lineWidth);

// Two hex digits for every byte value, so that a byte is put with one copy.
inline constexpr std::array<char, 512> kHexPairs = [] {
    std::array<char, 512> t{};
    for (unsigned b = 0; b < 256; ++b) {
        t[2 * b] = hexDigit(b >> 4);
        t[2 * b + 1] = hexDigit(b & 0xF);
    }
    return t;
}();

// Two decimal digits for every number below 100.
inline constexpr std::array<char, 200> kDecimalPairs = [] {
    std::array<char, 200> t{};
    for (unsigned i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// Two hex digits of the low byte of b at p; returns p + 2.
inline char* putHexByte(char* p, unsigned b) {
    std::memcpy(p, &kHexPairs[2 * (b & 0xFF)], 2);
    return p + 2;
}

// A line number right-aligned in five columns, more when it has more digits;
// returns the end. Inline: every listed line puts one.
inline char* putLineNumber(char* p, uint32_t n) {
    if (n < 100000) {
        // Two digits at a time, then the leading zeros blanked.
        char d[5];
        uint32_t high = n / 100;
        std::memcpy(d + 3, &kDecimalPairs[2 * (n % 100)], 2);
        std::memcpy(d + 1, &kDecimalPairs[2 * (high % 100)], 2);
        d[0] = static_cast<char>('0' + high / 100);
        for (int i = 0; i < 4 && d[i] == '0'; ++i) d[i] = ' ';
        std::memcpy(p, d, 5);
        return p + 5;
    }
    int digits = 6;
    for (uint32_t m = n / 1000000; m != 0; m /= 10) ++digits;
    char* end = p + digits;
    char* q = end;
    do {
        *--q = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return end;
}

// The listing line up to the tab in front of the source text: line number,
// address, code (or the conditional depth); notes the code left for
// continuation lines.
void formatLineHead(Assembler& as);
void listContinuationLines(Assembler& as);
void pageStep(Assembler& as);
void emitListingLine(Assembler& as, std::string_view text);
// Writes what the disk block holds; a short write is a disk failure.
void flushListingFile(Assembler& as);

} // namespace v6809
