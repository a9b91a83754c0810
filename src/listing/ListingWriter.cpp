#include "listing/ListingWriter.h"

#include "core/Assembler.h"
#include "isa/Decoder.h"
#include "listing/OperatorConsole.h"
#include "source/CharClass.h"

#include <algorithm>
#include <cstring>
#include <string>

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

namespace {

// The columns in front of a line's text are built in a field of blanks, which
// most of them stay, and go into the listing line with one copy. The widest
// head: ten digits, then 3 + 7 + 16 + 15 + 16 columns and the tab.
constexpr size_t kHeadRoom = 96;

// The address and three blanks, or seven blanks.
char* putAddress(char* p, const Assembler& as) {
    if (as.line.flags.listNoAddress || as.cond.skipping()) return p + 7;
    const Value80& where =
        as.line.flags.listSavedLocation ? as.line.flags.savedLocation : as.line.locationCounter;
    unsigned address = where.low16();
    putHexByte(putHexByte(p, address >> 8), address);
    return p + 7;
}

// Puts up to `items` items of the line's code from `first` (bytes, or pairs
// for word data), each followed by a blank; returns the bytes shown.
int putCodeItems(char*& p, const LineState& line, int first, int items) {
    int step = line.flags.lineIsWordData ? 2 : 1;
    int shown = 0;
    for (int i = 0; i < items && first + shown < line.codeCount; ++i) {
        for (int k = 0; k < step && first + shown < line.codeCount; ++k, ++shown)
            p = putHexByte(p, line.lineCode[static_cast<size_t>(first + shown)]);
        ++p;
    }
    return shown;
}

int itemsPerLine(const LineState& line) { return line.flags.lineIsWordData ? 3 : 5; }

// The cycles of an instruction line for --cycles, from the instruction set's
// table: "6" for NEG >; the base count and after a + what the postbyte adds
// ("4+3" for LDA ,X++, "5+4" for PSHS D,X) or what the run may add ("5+1" for
// a long conditional branch taken, "6+9" for RTI with E set); "20+" for CWAI
// and "4+" for SYNC, whose wait has no bound. A line of several instructions
// (a 6800 mnemonic) adds them up. Left-aligned in kCyclesField columns, blank
// where the bytes are not instructions.
char* putCycles(char* p, const LineState& line) {
    unsigned base = 0, extra = 0;
    bool open = false;
    const auto count = static_cast<size_t>(line.codeCount);
    for (size_t at = 0; at < count;) {
        const isa::Instruction in = isa::decode(line.lineCode.data() + at, count - at, 0);
        if (!in.ok()) return p + ListingWriter::kCyclesField;
        base += in.op->cycles;
        extra += static_cast<unsigned>(in.cycles.cycles - in.op->cycles);
        if (in.cycles.pending == isa::CycleExtra::Taken) extra += 1;
        if (in.cycles.pending == isa::CycleExtra::EntireState) extra += 9;
        if (in.cycles.pending == isa::CycleExtra::WaitsForEvent) open = true;
        at += in.length;
    }
    std::string text = std::to_string(base);
    if (open || extra != 0) text += '+';
    if (extra != 0) text += std::to_string(extra);
    text.copy(p, std::min(text.size(), size_t{ListingWriter::kCyclesField} - 1));
    return p + ListingWriter::kCyclesField;
}

} // namespace

void formatLineHead(Assembler& as) {
    LineState& line = as.line;
    char head[kHeadRoom];
    std::memset(head, ' ', sizeof head);
    char* p = putLineNumber(head, as.run.lineCount) + 3;
    p = putAddress(p, as);
    int budget = ListingWriter::kCodeField;
    if (line.flags.showCondDepth) {
        *p++ = '[';
        p = putHexByte(p, static_cast<unsigned>(as.cond.condDepth));
        *p++ = ']';
        p += 12;
        budget = 0;
    }
    line.flags.bytesNotShown = static_cast<uint16_t>(line.codeCount);
    if (line.flags.listValue) {
        p = putHexByte(putHexByte(p, line.flags.listedValue.byte(1)), line.flags.listedValue.byte(0));
        budget -= 4;
    } else {
        int shown = putCodeItems(p, line, 0, itemsPerLine(line));
        line.flags.bytesNotShown = static_cast<uint16_t>(line.codeCount - shown);
        budget -= line.flags.lineIsWordData ? (shown + 1) / 2 * 5 : shown * 3;
        // Continuation lines show the address of their first byte.
        addToValue(line.locationCounter, shown);
    }
    if (line.flags.bytesNotShown != 0) line.flags.moreCodeBytes = true;
    if (budget > 0) p += budget;
    if (as.settings.listCycles) {
        const bool instruction = line.flags.lineIsInstruction && line.codeCount != 0 && !as.cond.skipping();
        p = instruction ? putCycles(p, line) : p + ListingWriter::kCyclesField;
    }
    *p++ = '\t';
    as.listing.listingLine.assign(head, p);
}

namespace {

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

// Copies n characters to the disk block, written out whenever it fills.
// (kFileBlock, not the block's size: the room behind is writeDiskDirect's.)
void putDisk(Assembler& as, const char* text, size_t n) {
    ListingWriter& w = as.listing;
    while (n > 0) {
        size_t take = std::min(n, ListingWriter::kFileBlock - w.fileFill);
        std::memcpy(w.fileBlock.data() + w.fileFill, text, take);
        w.fileFill += take;
        text += take;
        n -= take;
        if (w.fileFill >= ListingWriter::kFileBlock) flushListingFile(as);
    }
}

// What a line of the disk listing is scanned for: the column moves at them.
constexpr CharSet kTabOrFeed = CharSet::of("\t\n");
constexpr CharSet kTab = CharSet::of("\t");

// The first tab or line feed in text from `from` on, or its size.
size_t findTabOrFeed(std::string_view text, size_t from) {
    const char* begin = text.data();
    return static_cast<size_t>(scanUntil<kTabOrFeed, Reads::Exact>(begin + from, begin + text.size()) -
                               begin);
}

// Writes out whole blocks from the front of the disk block and moves what is
// left behind them to its start.
void flushFullBlocks(Assembler& as) {
    ListingWriter& w = as.listing;
    while (w.fileFill >= ListingWriter::kFileBlock) {
        if (as.platform.write(w.file, w.fileBlock.data(), ListingWriter::kFileBlock) !=
            ListingWriter::kFileBlock)
            as.run.fatalFlag = true;
        w.fileFill -= ListingWriter::kFileBlock;
        std::memmove(w.fileBlock.data(), w.fileBlock.data() + ListingWriter::kFileBlock, w.fileFill);
    }
}

// writeDisk for a text that wraps nowhere, which is nearly every line: the text
// is copied into the disk block whole and scanned there, a tab or line feed at
// a time, to follow the column; then its line feeds are widened to CR LF in
// place. What it puts is what writePrinterDisk puts for the disk character by
// character (the listing tests compare the disk with the printer, which goes
// that way), and the block is written out at the same points. Returns false,
// having put nothing, for a text that would wrap or is too long or has too
// many line feeds.
bool writeDiskDirect(Assembler& as, std::string_view text) {
    ListingWriter& w = as.listing;
    const size_t n = text.size();
    if (n > ListingWriter::kDirectText) return false;
    uint8_t* out = w.fileBlock.data() + w.fileFill;
    std::memcpy(out, text.data(), n);
    // The copy is searched sixteen characters at a time, each tab and line
    // feed in turn: the block has room behind it for the reads.
    static_assert(ListingWriter::kBlockRoom >= ListingWriter::kFileBlock + ListingWriter::kDirectText + 15);
    const char* copy = reinterpret_cast<const char*>(out);
    // Nearly every text is one line: its one line feed ends it, and it would
    // not reach the width even if each of its tabs went eight columns. It is
    // put as it is, but for CR LF at its end, which is what the walk below
    // comes to for it.
    const auto [tabs, feeds] = countIn<kTab, kLineFeed>(copy, copy + n);
    if (n != 0 && copy[n - 1] == '\n' && feeds == 1 && n - 1 + 7 * tabs < w.lineWidth) {
        out[n - 1] = '\r';
        out[n] = '\n';
        w.column = 0;
        ++w.lineCountOnPage;
        w.fileFill += n + 1;
        flushFullBlocks(as);
        return true;
    }
    std::array<size_t, ListingWriter::kDirectFeeds> feedAt;
    size_t feedCount = 0;
    int column = 0;
    size_t runStart = 0; // the first character behind the last tab or line feed
    for (size_t base = 0; base < n; base += 16) {
        unsigned bits = members16<kTabOrFeed>(copy + base);
        if (n - base < 16) bits &= (1u << (n - base)) - 1;
        for (; bits != 0; bits &= bits - 1) {
            size_t at = base + static_cast<size_t>(std::countr_zero(bits));
            column += static_cast<int>(at - runStart);
            if (column >= w.lineWidth) return false;
            if (copy[at] == '\t') {
                column = (column / 8 + 1) * 8;
                if (column >= w.lineWidth) return false;
            } else {
                if (feedCount == feedAt.size()) return false;
                feedAt[feedCount++] = at;
                column = 0;
            }
            runStart = at + 1;
        }
    }
    column += static_cast<int>(n - runStart);
    if (column >= w.lineWidth) return false;
    // Last line feed first: the characters behind the k-th (from 0) move k + 1
    // to the right, and it becomes CR LF.
    size_t end = n;
    for (size_t k = feedCount; k-- > 0;) {
        size_t at = feedAt[k];
        if (end > at + 1) std::memmove(out + at + k + 2, out + at + 1, end - at - 1);
        out[at + k] = '\r';
        out[at + k + 1] = '\n';
        end = at;
    }
    w.column = column;
    w.lineCountOnPage = static_cast<uint16_t>(w.lineCountOnPage + feedCount);
    w.fileFill += n + feedCount;
    flushFullBlocks(as);
    return true;
}

// The disk alone: what writePrinterDisk does character by character, with the
// characters between tabs and line feeds copied as runs, each as far as the
// line width lets it go.
void writeDisk(Assembler& as, std::string_view text) {
    if (writeDiskDirect(as, text)) return;
    ListingWriter& w = as.listing;
    w.column = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (kTabOrFeed.has(c)) {
            if (c == '\t') {
                putPrinterDisk(as, dest::Disk, '\t');
                w.column = (w.column / 8 + 1) * 8;
            } else {
                newLinePrinterDisk(as, dest::Disk);
                w.column = 0;
            }
            ++i;
        } else {
            size_t run = findTabOrFeed(text, i + 1);
            size_t room = w.column < w.lineWidth ? static_cast<size_t>(w.lineWidth - w.column) : 1;
            size_t take = std::min(run - i, room);
            putDisk(as, text.data() + i, take);
            w.column += static_cast<int>(take);
            i += take;
        }
        if (w.column >= w.lineWidth) {
            newLinePrinterDisk(as, dest::Disk);
            putDisk(as, "                                ", ListingWriter::kContinuationIndent);
            w.column = ListingWriter::kContinuationIndent;
        }
    }
}

void writePrinterDisk(Assembler& as, std::string_view text, uint8_t destinations) {
    ListingWriter& w = as.listing;
    if (destinations == dest::Disk && w.file != Platform::kNoFile) return writeDisk(as, text);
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

void listContinuationLines(Assembler& as) {
    LineState& line = as.line;
    while (line.flags.bytesNotShown != 0) {
        as.listing.listingLine.clear();
        pageStep(as);
        if (as.console.stopped()) return;
        char head[kHeadRoom];
        std::memset(head, ' ', sizeof head);
        char* p = putAddress(head + 8, as);
        int first = line.codeCount - line.flags.bytesNotShown;
        int shown = putCodeItems(p, line, first, itemsPerLine(line));
        line.flags.bytesNotShown = static_cast<uint16_t>(line.flags.bytesNotShown - shown);
        addToValue(line.locationCounter, shown);
        *p++ = '\n';
        as.listing.listingLine.assign(head, p);
        emitListingLine(as, as.listing.listingLine);
    }
}

namespace {

// The heading of a new page. Built with appends into one string; out of line,
// as most lines start no page.
[[gnu::noinline]] void startPage(Assembler& as) {
    ListingWriter& w = as.listing;
    std::string heading;
    heading.reserve(static_cast<size_t>(w.topMargin) + w.lineWidth + w.titleLine.size() +
                    w.subtitleLine.size() + 32);
    heading.push_back('\f');
    w.lineCountOnPage = 0;
    for (int i = 0; i < w.topMargin; ++i) {
        heading.push_back('\n');
        ++w.lineCountOnPage;
    }
    size_t dateStart = heading.size();
    heading.append("  ").append(as.run.dateStamp);
    int wanted = static_cast<int>(w.lineWidth) - 11;
    int dateLength = static_cast<int>(heading.size() - dateStart);
    if (dateLength < wanted) heading.append(static_cast<size_t>(wanted - dateLength), ' ');
    heading.append("Page ").append(decimal(w.pageNumber, 4)).append("\n\n");
    heading.append(w.titleLine).append("\n").append(w.subtitleLine).append("\n\n");
    w.lineCountOnPage = static_cast<uint16_t>(w.lineCountOnPage + 5);
    ++w.pageNumber;
    emitListingLine(as, heading);
    w.listingLine.clear();
}

} // namespace

void pageStep(Assembler& as) {
    if (as.console.pollDue(as.run.lineCount)) keyboardStep(as);
    if (as.console.stopped()) return;
    if (as.settings.listingDestinations != 0 && as.listing.pageFull()) startPage(as);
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
    // An error line also reaches the printer or disk the user chose, and so
    // does a line forced into the listing (LIST OFF, PASS1), which has just
    // taken the destinations away.
    uint8_t destinations = current & dest::PrinterOrDisk;
    if (error || as.line.flags.forceLineListing) destinations |= chosen;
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
