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
    static constexpr int kCodeField = 16;
    static constexpr int kContinuationIndent = 32;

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
    std::array<uint8_t, kFileBlock> fileBlock{};
    size_t fileFill = 0;

    void startPass();
};

void formatLineNumber(Assembler& as);
void formatAddress(Assembler& as);
void formatCodeBytes(Assembler& as, int budget);
void listContinuationLines(Assembler& as);
void pageStep(Assembler& as);
void emitListingLine(Assembler& as, std::string_view text);
// Writes what the disk block holds; a short write is a disk failure.
void flushListingFile(Assembler& as);

} // namespace v6809
