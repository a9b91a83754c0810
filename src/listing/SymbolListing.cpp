#include "listing/SymbolListing.h"

#include "core/Assembler.h"
#include "listing/ListingWriter.h"
#include "source/CharClass.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace v6809 {

namespace {

constexpr std::string_view kColumnHeading =
    "Defined            Symbol Name             Value                References";
constexpr size_t kReferenceIndent = 54; // the columns in front of the first reference

// A symbol with its sort key: the name as four big-endian words, so that
// comparing the words compares the bytes of the name as unsigned characters,
// and its place in storage order.
struct SortEntry {
    std::array<uint64_t, 4> key;
    uint32_t stored;
    const SymbolRecord* record;
};

uint64_t bigEndianWord(const char* p) {
    uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = w << 8 | static_cast<uint8_t>(p[i]);
    return w;
}

// Ascending by the bytes of the name; of two equal names the one stored later
// comes first.
std::vector<const SymbolRecord*> sortedSymbols(Assembler& as) {
    std::vector<SortEntry> entries;
    as.symbols.forEach([&](const SymbolRecord& r) {
        if (&r == as.symbols.locationSymbol) return;
        const char* n = r.name.data();
        entries.push_back(
            {{bigEndianWord(n), bigEndianWord(n + 8), bigEndianWord(n + 16), bigEndianWord(n + 24)},
             static_cast<uint32_t>(entries.size()),
             &r});
    });
    std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
        // Word by word: std::array's own comparison goes through memcmp.
        for (size_t i = 0; i < a.key.size(); ++i)
            if (a.key[i] != b.key[i]) return a.key[i] < b.key[i];
        return a.stored > b.stored;
    });
    std::vector<const SymbolRecord*> symbols;
    symbols.reserve(entries.size());
    for (const SortEntry& e : entries) symbols.push_back(e.record);
    return symbols;
}

// The lines that referred to each serial, in the order they were recorded, in
// one array: those of serial s from first[s] to first[s + 1]. A line is
// listed by its low 16 bits.
struct References {
    std::vector<uint32_t> first;
    std::vector<uint16_t> lines;
};

References referencesBySerial(const SymbolTable& t) {
    References refs;
    size_t serials = 0;
    t.forEachReference(
        [&](const XrefEntry& e) { serials = std::max(serials, static_cast<size_t>(e.serial) + 1); });
    refs.first.assign(serials + 1, 0);
    t.forEachReference([&](const XrefEntry& e) { ++refs.first[e.serial + 1u]; });
    for (size_t s = 1; s <= serials; ++s) refs.first[s] += refs.first[s - 1];
    refs.lines.resize(refs.first[serials]);
    std::vector<uint32_t> next(refs.first.begin(), refs.first.end() - 1);
    t.forEachReference(
        [&](const XrefEntry& e) { refs.lines[next[e.serial]++] = static_cast<uint16_t>(e.line); });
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

// The columns of a symbol line in front of its references. `p` has room for
// kSymbolHead characters and is blank.
constexpr size_t kSymbolHead = 10 + 4 + 32 + 1 + 12;

char* putSymbolHead(char* p, const SymbolRecord& r) {
    if (r.line == 0) {
        std::memcpy(p, "  Pre", 5);
        p += 5;
    } else {
        p = putLineNumber(p, r.line);
    }
    p += 4;
    size_t n = nameLength(r.name);
    std::memcpy(p, r.name.data(), n);
    p += 32;
    *p++ = r.has(symflag::Equ | symflag::Set) ? '=' : ' ';
    if (r.has(symflag::External)) {
        std::memcpy(p, "  External  ", 12);
        return p + 12;
    }
    p = putHexByte(putHexByte(p + 2, r.value.byte(1)), r.value.byte(0));
    return p + 6;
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
    References refs;
    if (listing) refs = referencesBySerial(as.symbols);
    const size_t columns = as.listing.xrefColumns;
    // A reference is seven columns: two blanks and five digits.
    std::vector<char> line(kSymbolHead + 7 * columns + 1);

    for (const SymbolRecord* r : sortedSymbols(as)) {
        if (listing) {
            pageStep(as);
            if (as.console.stopped()) return;
        }
        if (debug && !r->has(symflag::External | symflag::SectionName)) writeDebugRecord(as, *r);
        if (!listing) continue;
        std::fill(line.begin(), line.end(), ' ');
        char* start = line.data();
        char* p = putSymbolHead(start, *r);
        size_t onLine = 0;
        if (r->serial + 1u < refs.first.size()) {
            for (uint32_t i = refs.first[r->serial]; i < refs.first[r->serial + 1u]; ++i) {
                p = putLineNumber(p + 2, refs.lines[i]);
                if (++onLine < columns) continue;
                *p++ = '\n';
                emitListingLine(as, std::string_view(start, static_cast<size_t>(p - start)));
                pageStep(as);
                if (as.console.stopped()) return;
                std::fill(line.begin(), line.end(), ' ');
                p = start + kReferenceIndent;
                onLine = 0;
            }
        }
        *p++ = '\n';
        emitListingLine(as, std::string_view(start, static_cast<size_t>(p - start)));
    }
}

} // namespace v6809
