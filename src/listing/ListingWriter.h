#pragma once
#include "platform/Platform.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace v6809 {

struct Assembler;

// Listing lines, pages and the three destinations: terminal, printer, disk.
struct ListingWriter {
    static constexpr size_t kFileBlock = 8192;
    // A text of up to kDirectText characters is copied into the disk block in
    // one piece and put right there, with up to kDirectFeeds line feeds
    // widened to CR LF; the block has room for it behind a block's worth, and
    // for the sixteen-byte loads that scan it.
    static constexpr size_t kDirectText = 1024;
    static constexpr size_t kDirectFeeds = 16;
    static constexpr size_t kBlockRoom = kFileBlock + kDirectText + 16;
    static_assert(kDirectFeeds <= 16 && kDirectText / 16 < 256);
    static constexpr int kCodeField = 16;
    static constexpr int kContinuationIndent = 32;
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
