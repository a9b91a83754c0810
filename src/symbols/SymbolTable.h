#pragma once
#include "symbols/SymbolRecord.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace v6809 {

struct Assembler;

// A cross-reference entry: the symbol's serial and the line that used it.
struct XrefEntry {
    uint16_t serial = 0;
    uint32_t line = 0;
};

// 1024 entries; the line-number high byte 0xFF in the entry after the last one
// marks where a block ends.
struct XrefBlock {
    static constexpr size_t kEntries = 1024;
    std::array<XrefEntry, kEntries + 1> entries{};
};

// The hashed store of global symbols: 256 buckets of buffers of 10 records, as
// many buffers as a bucket needs. Records never move; the buckets keep the
// creation order that pass 2 replays and the listings walk, and an index finds
// the first record of a name with one probe.
struct SymbolTable {
    static constexpr size_t kBuckets = 256;
    static constexpr size_t kRecordsPerBuffer = 10;
    static constexpr size_t kLocationBucket = 36;  // the bucket of "$"
    static constexpr uint32_t kLastSerial = 65535; // the object file numbers symbols in 16 bits

    using RecordBuffer = std::array<SymbolRecord, kRecordsPerBuffer>;

    struct HashBucket {
        std::vector<std::unique_ptr<RecordBuffer>> buffers;
        int lastBuffer = -1;     // index of the newest buffer
        size_t inNewest = 0;     // records in the newest buffer
        size_t replayBuffer = 0; // pass 2: buffer of the replay cursor
        size_t replayCount = 0;  // pass 2: records taken from it
    };

    std::array<HashBucket, kBuckets> buckets;
    SymbolRecord* locationSymbol = nullptr;
    // The location symbol still lacks the location of the line's start; it
    // takes it when it is first read (see updateLocationSymbol).
    bool locationPending = false;
    SymbolRecord* labelRecord = nullptr;
    SymbolRecord* lastLabelRecord = nullptr;
    bool labelOnLine = false;
    SymbolRecord* foundRecord = nullptr;
    bool found = false;
    uint32_t nextSerial = 1; // wider than a serial, so that the one past the last is seen
    uint16_t publicCount = 0;
    SymbolRecord scratch; // stands in when pass 2 meets a label pass 1 did not record

    // Open addressing over a power-of-two table, at most half full; an empty
    // slot ends a probe.
    std::vector<SymbolRecord*> index;
    size_t indexed = 0;

    std::vector<std::unique_ptr<XrefBlock>> xref;
    size_t xrefBlock = 0;
    size_t xrefNext = 0;

    void startFirstPass();
    void startSecondPass();
    void resetLine() { labelOnLine = false; }

    // Every cross-reference entry in the order pass 2 made them.
    template <typename F> void forEachReference(F&& visit) const {
        for (size_t b = 0; b < xref.size(); ++b) {
            size_t count = b + 1 == xref.size() ? xrefNext : XrefBlock::kEntries;
            for (size_t i = 0; i < count; ++i) visit(xref[b]->entries[i]);
        }
    }

    // Every record in storage order: bucket by bucket, each in creation order.
    template <typename F> void forEach(F&& visit) {
        for (HashBucket& b : buckets)
            for (int i = 0; i <= b.lastBuffer; ++i) {
                size_t count = i == b.lastBuffer ? b.inNewest : kRecordsPerBuffer;
                for (size_t k = 0; k < count; ++k) visit((*b.buffers[static_cast<size_t>(i)])[k]);
            }
    }
};

uint8_t hashName(const SymbolName& name);

// What the operation of its line makes of a label: a column of the
// directive table.
enum class LabelEffect : uint8_t {
    Location,    // a symbol of the line's location (a directive may give it another value)
    MacroName,   // the name of the macro the line defines, no symbol
    Redefinable, // a symbol that may be defined again (SET and its kin, SECTION)
    Ignored,     // no symbol at all (ENDS)
};

// Defines the label of the line, as the label field read it (up to 33
// characters, with 32 bytes that may be read from its start: it lies in the
// line), with the effect the operation gives it.
void defineLabel(Assembler& as, std::string_view label, LabelEffect effect);
// The same for a name declared by EXTERN: no look at the operation word.
void defineDeclaredName(Assembler& as, const SymbolName& name);
// Looks a name up for operand slot `slot`, recording its attributes there.
bool lookupSymbol(Assembler& as, const SymbolName& name, int slot);
// The same, when the caller knows whether the name is local (isLocalName's answer).
bool lookupSymbol(Assembler& as, const SymbolName& name, int slot, bool local);
// The record a lookup of the name would find, without a lookup's marks on the
// operand, the cross reference or the found flag: for the checks behind the
// warnings, which must change nothing. nullptr when there is none.
const SymbolRecord* peekSymbol(Assembler& as, std::string_view name);
// updateLocationSymbol, inline for the line loop: symbols/SymbolLookup.h.
// The segment word of the line's location, as "$" has it.
uint16_t lineLocationSegment(Assembler& as);

} // namespace v6809
