#include "listing/SymbolListing.h"

#include "core/Assembler.h"
#include "source/CharClass.h"

#include <algorithm>
#include <array>
#include <vector>

namespace v6809 {

namespace {

constexpr std::string_view kColumnHeading =
    "Defined            Symbol Name             Value                References";
constexpr size_t kReferenceIndent = 54; // the columns in front of the first reference

// Ascending by the bytes of the name; of two equal names the one stored later
// comes first.
std::vector<const SymbolRecord*> sortedSymbols(Assembler& as) {
    std::vector<const SymbolRecord*> symbols;
    as.symbols.forEach([&](const SymbolRecord& r) {
        if (&r != as.symbols.locationSymbol) symbols.push_back(&r);
    });
    std::reverse(symbols.begin(), symbols.end());
    std::stable_sort(symbols.begin(), symbols.end(), [](const SymbolRecord* a, const SymbolRecord* b) {
        return std::lexicographical_compare(
            a->name.begin(), a->name.end(), b->name.begin(), b->name.end(),
            [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
    });
    return symbols;
}

// The lines that referred to each serial, in the order they were recorded.
std::vector<std::vector<uint16_t>> referencesBySerial(const SymbolTable& t) {
    std::vector<std::vector<uint16_t>> refs;
    t.forEachReference([&](const XrefEntry& e) {
        if (e.serial >= refs.size()) refs.resize(static_cast<size_t>(e.serial) + 1);
        refs[e.serial].push_back(e.line);
    });
    return refs;
}

void writeDebugRecord(Assembler& as, const SymbolRecord& r) {
    // 07, name length, name, flags, five zero bytes, section, value low and high.
    std::array<uint8_t, 2 + sizeof(SymbolName) + 9> record{};
    size_t n = nameLength(r.name);
    record[0] = 0x07;
    record[1] = static_cast<uint8_t>(n);
    std::copy_n(r.name.begin(), n, record.begin() + 2);
    size_t p = 2 + n;
    record[p] = r.flags;
    p += 6;
    record[p++] = r.section;
    record[p++] = r.value.byte(0);
    record[p++] = r.value.byte(1);
    appendBytes(as, record.data(), p);
}

std::string symbolLine(const SymbolRecord& r) {
    std::string line = r.line == 0 ? std::string("  Pre") : decimal(r.line, 5);
    line.append(4, ' ');
    size_t n = nameLength(r.name);
    line.append(r.name.data(), n).append(32 - n, ' ');
    line.push_back(r.has(symflag::Equ | symflag::Set) ? '=' : ' ');
    if (r.has(symflag::External)) {
        line.append("  External  ");
    } else {
        line.append("  ");
        appendHexByte(line, r.value.byte(1));
        appendHexByte(line, r.value.byte(0));
        line.append(6, ' ');
    }
    return line;
}

} // namespace

void printSymbolTable(Assembler& as) {
    const bool listing = as.settings.crossReference;
    const bool debug = as.object.symbolOutput;
    if (listing) {
        as.settings.listingDestinations = as.run.chosenDestinations;
        as.listing.subtitleLine = kColumnHeading;
    }
    as.object.debugPosition = debug ? as.object.position() : 0;
    std::vector<std::vector<uint16_t>> refs;
    if (listing) refs = referencesBySerial(as.symbols);
    const size_t columns = as.listing.xrefColumns;

    for (const SymbolRecord* r : sortedSymbols(as)) {
        if (listing) {
            pageStep(as);
            if (as.console.stopped()) return;
        }
        if (debug && !r->has(symflag::External | symflag::SectionName)) writeDebugRecord(as, *r);
        if (!listing) continue;
        std::string line = symbolLine(*r);
        size_t onLine = 0;
        if (r->serial < refs.size()) {
            for (uint16_t number : refs[r->serial]) {
                line.append("  ").append(decimal(number, 5));
                if (++onLine < columns) continue;
                line.push_back('\n');
                emitListingLine(as, line);
                pageStep(as);
                if (as.console.stopped()) return;
                line.assign(kReferenceIndent, ' ');
                onLine = 0;
            }
        }
        line.push_back('\n');
        emitListingLine(as, line);
    }
}

} // namespace v6809
