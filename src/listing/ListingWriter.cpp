#include "listing/ListingWriter.h"

#include "core/Assembler.h"
#include "listing/OperatorConsole.h"
#include "source/CharClass.h"

namespace v6809 {

void ListingWriter::startPass() {
    pageLength = 67;
    lineWidth = 132;
    lineCountOnPage = 0;
    titleLine.clear();
    subtitleLine.clear();
    listSkippedLines = true;
    listAllDataBytes = true;
    macroListing = true;
    listPassOne = false;
}

namespace {
uint8_t atLeastOne(unsigned columns) {
    return static_cast<uint8_t>(columns == 0 || columns > 255 ? 1 : columns);
}
} // namespace

uint8_t xrefColumnsForPass(uint16_t lineWidth) {
    unsigned room = lineWidth > ListingWriter::kSymbolColumns ? lineWidth - ListingWriter::kSymbolColumns : 0;
    return atLeastOne(room / 7);
}

uint8_t xrefColumnsForDirective(uint16_t lineWidth) {
    unsigned room = lineWidth > ListingWriter::kSymbolColumns ? lineWidth - ListingWriter::kSymbolColumns : 0;
    unsigned columns = room / 7;
    if (lineWidth < 100 && columns > 0) --columns;
    return atLeastOne(columns);
}

void formatLineNumber(Assembler& as) { as.listing.listingLine += decimal(as.run.lineCount, 5) + "   "; }

void formatAddress(Assembler& as) {
    std::string& out = as.listing.listingLine;
    if (as.line.flags.listNoAddress || as.cond.skipping()) {
        out.append(7, ' ');
        return;
    }
    const Value80& where =
        as.line.flags.listSavedLocation ? as.line.flags.savedLocation : as.line.locationCounter;
    appendHexByte(out, where.byte(1));
    appendHexByte(out, where.byte(0));
    out.append(3, ' ');
}

namespace {

// Appends up to `items` items of the line's code from `first` (bytes, or pairs
// for word data), each followed by a blank; returns the bytes shown.
int appendCodeItems(Assembler& as, int first, int items) {
    const LineState& line = as.line;
    std::string& out = as.listing.listingLine;
    int step = line.flags.lineIsWordData ? 2 : 1;
    int shown = 0;
    for (int i = 0; i < items && first + shown < line.codeCount; ++i) {
        for (int k = 0; k < step && first + shown < line.codeCount; ++k, ++shown)
            appendHexByte(out, line.lineCode[static_cast<size_t>(first + shown)]);
        out.push_back(' ');
    }
    return shown;
}

int itemsPerLine(const LineState& line) { return line.flags.lineIsWordData ? 3 : 5; }

// The printer gets a TAB as blanks, the disk keeps it; a line feed becomes CR LF.
void putPrinterDisk(Assembler& as, uint8_t destinations, char c) {
    if (destinations & dest::Printer) as.platform.printerPut(c);
    if ((destinations & dest::Disk) && as.listing.file != Platform::kNoFile) {
        ListingWriter& w = as.listing;
        w.fileBlock[w.fileFill++] = static_cast<uint8_t>(c);
        if (w.fileFill >= ListingWriter::kFileBlock) flushListingFile(as);
    }
}

void newLinePrinterDisk(Assembler& as, uint8_t destinations) {
    putPrinterDisk(as, destinations, '\r');
    putPrinterDisk(as, destinations, '\n');
    ++as.listing.lineCountOnPage;
}

void writeTerminal(Assembler& as, std::string_view text) {
    ListingWriter& w = as.listing;
    std::string out;
    out.reserve(text.size() + 64);
    w.column = 0;
    for (char c : text) {
        if (c == '\t') {
            do {
                out.push_back(' ');
                ++w.column;
            } while (w.column % 8 != 0);
        } else if (c == '\f') {
            out.push_back('\n');
        } else {
            out.push_back(c);
            w.column = c == '\n' ? 0 : w.column + 1;
        }
        if (w.column >= w.lineWidth) {
            out.push_back('\n');
            out.append(ListingWriter::kContinuationIndent, ' ');
            w.column = ListingWriter::kContinuationIndent;
        }
    }
    as.platform.writeOut(out);
}

void writePrinterDisk(Assembler& as, std::string_view text, uint8_t destinations) {
    ListingWriter& w = as.listing;
    w.column = 0;
    for (char c : text) {
        if (c == '\t') {
            int next = (w.column / 8 + 1) * 8;
            if (destinations & dest::Printer)
                for (int k = w.column; k < next; ++k) as.platform.printerPut(' ');
            putPrinterDisk(as, destinations & dest::Disk, '\t');
            w.column = next;
        } else if (c == '\n') {
            newLinePrinterDisk(as, destinations);
            w.column = 0;
        } else {
            putPrinterDisk(as, destinations, c);
            ++w.column;
        }
        if (w.column >= w.lineWidth) {
            newLinePrinterDisk(as, destinations);
            for (int k = 0; k < ListingWriter::kContinuationIndent; ++k)
                putPrinterDisk(as, destinations, ' ');
            w.column = ListingWriter::kContinuationIndent;
        }
    }
}

} // namespace

void formatCodeBytes(Assembler& as, int budget) {
    LineState& line = as.line;
    std::string& out = as.listing.listingLine;
    line.flags.bytesNotShown = static_cast<uint16_t>(line.codeCount);
    if (line.flags.listValue) {
        appendHexByte(out, line.flags.listedValue.byte(1));
        appendHexByte(out, line.flags.listedValue.byte(0));
        budget -= 4;
    } else {
        int shown = appendCodeItems(as, 0, itemsPerLine(line));
        line.flags.bytesNotShown = static_cast<uint16_t>(line.codeCount - shown);
        budget -= line.flags.lineIsWordData ? (shown + 1) / 2 * 5 : shown * 3;
        // Continuation lines show the address of their first byte.
        addToValue(line.locationCounter, shown);
    }
    if (line.flags.bytesNotShown != 0) line.flags.moreCodeBytes = true;
    if (budget > 0) out.append(static_cast<size_t>(budget), ' ');
    out.push_back('\t');
}

void listContinuationLines(Assembler& as) {
    LineState& line = as.line;
    while (line.flags.bytesNotShown != 0) {
        as.listing.listingLine.clear();
        pageStep(as);
        if (as.console.stopped()) return;
        as.listing.listingLine.append(8, ' ');
        formatAddress(as);
        int first = line.codeCount - line.flags.bytesNotShown;
        int shown = appendCodeItems(as, first, itemsPerLine(line));
        line.flags.bytesNotShown = static_cast<uint16_t>(line.flags.bytesNotShown - shown);
        addToValue(line.locationCounter, shown);
        as.listing.listingLine.push_back('\n');
        emitListingLine(as, as.listing.listingLine);
    }
}

void pageStep(Assembler& as) {
    keyboardStep(as);
    if (as.console.stopped()) return;
    ListingWriter& w = as.listing;
    if (as.settings.listingDestinations == 0 || w.lineCountOnPage < w.pageLength) return;
    std::string heading = "\f";
    w.lineCountOnPage = 0;
    for (int i = 0; i < w.topMargin; ++i) {
        heading.push_back('\n');
        ++w.lineCountOnPage;
    }
    std::string dateLine = "  " + as.run.dateStamp;
    int wanted = static_cast<int>(w.lineWidth) - 11;
    if (static_cast<int>(dateLine.size()) < wanted)
        dateLine.append(static_cast<size_t>(wanted) - dateLine.size(), ' ');
    heading +=
        dateLine + "Page " + decimal(w.pageNumber, 4) + "\n\n" + w.titleLine + "\n" + w.subtitleLine + "\n\n";
    w.lineCountOnPage = static_cast<uint16_t>(w.lineCountOnPage + 5);
    ++w.pageNumber;
    emitListingLine(as, heading);
    w.listingLine.clear();
}

void emitListingLine(Assembler& as, std::string_view text) {
    uint8_t current = as.settings.listingDestinations;
    bool error = as.line.flags.errorFlag;
    if ((current & dest::Terminal) || error) writeTerminal(as, text);

    bool passTwo = as.run.passNumber == 2;
    uint8_t chosen = as.run.chosenDestinations & dest::PrinterOrDisk;
    ListingMode mode = as.settings.listingMode;
    bool send = ((current & dest::PrinterOrDisk) && (passTwo || as.listing.listPassOne)) ||
                (passTwo && (mode == ListingMode::ErrorsOnly || mode == ListingMode::ListOnOff) && chosen);
    if (!send) return;
    // An error line also reaches the printer or disk the user chose.
    uint8_t destinations = current & dest::PrinterOrDisk;
    if (error) destinations |= chosen;
    writePrinterDisk(as, text, destinations);
}

void flushListingFile(Assembler& as) {
    ListingWriter& w = as.listing;
    if (w.fileFill == 0 || w.file == Platform::kNoFile) {
        w.fileFill = 0;
        return;
    }
    if (as.platform.write(w.file, w.fileBlock.data(), w.fileFill) != w.fileFill) as.run.fatalFlag = true;
    w.fileFill = 0;
}

} // namespace v6809
