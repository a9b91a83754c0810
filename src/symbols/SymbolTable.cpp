#include "symbols/SymbolTable.h"

#include "core/Assembler.h"
#include "core/Diagnostics.h"
#include "source/CharClass.h"
#include "symbols/SymbolLookup.h"

#include <cstring>
#include <string_view>

namespace v6809 {

void appendXref(Assembler& as, uint16_t serial) {
    SymbolTable& t = as.symbols;
    if (t.xref.empty()) t.xref.push_back(std::make_unique<XrefBlock>());
    if (t.xrefNext == XrefBlock::kEntries) {
        t.xref[t.xrefBlock]->entries[XrefBlock::kEntries].line = 0xFF00;
        t.xref.push_back(std::make_unique<XrefBlock>());
        t.xrefBlock = t.xref.size() - 1;
        t.xrefNext = 0;
    }
    t.xref[t.xrefBlock]->entries[t.xrefNext++] = XrefEntry{serial, as.run.lineCount};
}

// The location of the line's start, given to "$" when it is first read. No
// line moves its location before its last look at "$", so the location is
// still the one the line started at.
void giveLocation(Assembler& as) {
    SymbolTable& t = as.symbols;
    SymbolRecord& r = *t.locationSymbol;
    r.value = as.line.locationCounter;
    r.segment = as.line.locationBank;
    r.section = static_cast<uint8_t>(as.line.currentSection);
    as.expr.locationSegment = as.line.locationBank;
    t.locationPending = false;
}

namespace {

// A record joins the index unless an earlier record of its name is there. The
// index starts with room for a program of some thousand labels and doubles
// when it is half full.
void addToIndex(SymbolTable& table, SymbolRecord* record) {
    if (2 * (table.indexed + 1) > table.index.size()) {
        std::vector<SymbolRecord*> grown(table.index.empty() ? 8192 : 2 * table.index.size(), nullptr);
        for (SymbolRecord* r : table.index)
            if (r != nullptr) grown[probeIndex(grown, r->name)] = r;
        table.index.swap(grown);
    }
    size_t i = probeIndex(table.index, record->name);
    if (table.index[i] != nullptr) return;
    table.index[i] = record;
    record->firstOfName = true;
    ++table.indexed;
}

// The object file numbers symbols in 16 bits: the symbol past the last serial
// stops the assembly, with this message alone.
bool serialInRange(Assembler& as, uint32_t serial) {
    if (serial <= SymbolTable::kLastSerial) return true;
    as.platform.writeOut("Symbol Table Buffer Section Overflow\n\n");
    ++as.run.errorCount;
    as.run.fatalFlag = true;
    as.run.fatalReported = true;
    return false;
}

bool legalFirstCharacter(char c) { return c == '$' || c == '_' || isLetter(c); }

// Pass 2 takes the records in the order pass 1 created them.
SymbolRecord* replay(SymbolTable& t, const SymbolName& name) {
    SymbolTable::HashBucket& b = t.buckets[hashName(name)];
    if (b.replayCount == SymbolTable::kRecordsPerBuffer) {
        ++b.replayBuffer;
        b.replayCount = 0;
    }
    bool beyond = static_cast<int>(b.replayBuffer) > b.lastBuffer ||
                  (static_cast<int>(b.replayBuffer) == b.lastBuffer && b.replayCount >= b.inNewest);
    if (beyond) return nullptr;
    SymbolRecord* r = &(*b.buffers[b.replayBuffer])[b.replayCount++];
    return r;
}

// When the passes assembled different lines, the replayed record may belong to
// another name; the label then uses its own record so that no other symbol is
// overwritten. `named`: whether the record is one of `name`, not the scratch.
SymbolRecord* replayFor(Assembler& as, const SymbolName& name, bool& named) {
    named = true;
    SymbolRecord* r = replay(as.symbols, name);
    if (r != nullptr && sameName(r->name, name)) return r;
    SymbolRecord* own = searchBucket(as.symbols, name);
    if (own != nullptr) return own;
    named = false;
    return &as.symbols.scratch;
}

// Where a fault of the name being defined is reported: the label field (the
// first column, or the indented label with its colon), or for a name an
// operand declares, the operand item.
int namePosition(const LineState& line, bool declaration) {
    return declaration ? kAtScan : blanksEnd(line, 0);
}

// An error about the name being defined; the detail names it.
[[gnu::cold, gnu::noinline]] ErrorDetail* nameError(Assembler& as, ErrorCode code, const SymbolName& name,
                                                    bool declaration) {
    ErrorDetail* d = reportError(as, code, namePosition(as.line, declaration));
    if (d != nullptr) d->subject.assign(name.data(), nameLength(name));
    return d;
}

// The pass-2 check: the label must stand on the line and have the value pass 1 gave it.
void checkDefinition(Assembler& as, const SymbolName& name, bool local, bool declaration,
                     SymbolRecord* known = nullptr) {
    if (!findSymbol(as, name, local, 0, true, known)) {
        nameError(as, ErrorCode::LabelValueChanged, name, declaration);
        return;
    }
    const SymbolRecord& r = *as.symbols.foundRecord;
    if (r.line != as.run.lineCount) {
        if (ErrorDetail* d = nameError(as, ErrorCode::MultipleDefinedSymbol, name, declaration)) {
            // The names defined before the first line: the standard sections and --define.
            std::string place = r.line == 0 ? std::string() : placeOfLine(as, r.line);
            if (r.line == 0)
                d->note =
                    r.has(symflag::SectionName) ? "the name of a standard section" : "defined by --define";
            else if (!place.empty())
                d->note = "first defined at " + place;
        }
        return;
    }
    if (r.has(symflag::External | symflag::Equ | symflag::SectionName) || (r.adjusted & 1)) return;
    if (!(r.value == as.line.locationCounter) || r.segment != as.line.locationBank)
        if (ErrorDetail* d = nameError(as, ErrorCode::LabelValueChanged, name, declaration))
            d->note = "pass 1 gave " + hexWord(r.value.low16()) + ", pass 2 " +
                      hexWord(as.line.locationCounter.low16());
}

// A new record of `name`, filled in where it is stored: a slot not used
// before holds a default record.
template <typename Fill> SymbolRecord* createRecord(Assembler& as, const SymbolName& name, Fill fill) {
    SymbolTable& t = as.symbols;
    SymbolTable::HashBucket& b = t.buckets[hashName(name)];
    if (b.lastBuffer < 0 || b.inNewest == SymbolTable::kRecordsPerBuffer) {
        b.buffers.push_back(std::make_unique<SymbolTable::RecordBuffer>());
        ++b.lastBuffer;
        b.inNewest = 0;
    }
    SymbolRecord& slot = (*b.buffers[static_cast<size_t>(b.lastBuffer)])[b.inNewest++];
    fill(slot);
    addToIndex(t, &slot);
    return &slot;
}

// `local`: whether the name is local, as isLocalName tells; `declaration`: a
// name an operand declares (EXTERN), not the line's label.
void defineName(Assembler& as, const SymbolName& name, LabelEffect effect, bool declaration, bool local) {
    if (as.cond.skipping()) return;
    SymbolTable& t = as.symbols;
    LineState& line = as.line;
    if (effect == LabelEffect::MacroName) {
        as.macros.macroName = name;
        return;
    }
    t.labelOnLine = true;
    uint32_t serial = t.nextSerial++;
    // The record of a new label, made only where one is stored.
    auto fill = [&](SymbolRecord& record) {
        record.name = name;
        record.value = line.locationCounter;
        record.segment = line.locationBank;
        record.section = static_cast<uint8_t>(line.currentSection);
        record.flags = symflag::Relocatable;
        record.sectionAttr = line.currentSectionAttr;
        record.line = as.run.lineCount;
        record.serial = static_cast<uint16_t>(serial);
    };
    auto newRecord = [&] {
        SymbolRecord record;
        fill(record);
        return record;
    };

    auto finish = [&](SymbolRecord* r) {
        t.labelRecord = r;
        t.lastLabelRecord = r;
    };
    if (name[0] == '$' && name[1] == '\0') {
        if (t.locationPending) giveLocation(as); // the directive may read or set it
        return finish(t.locationSymbol);
    }
    bool redefinable = effect == LabelEffect::Redefinable;
    if (effect == LabelEffect::Ignored) {
        t.labelOnLine = false;
        return;
    }
    if (redefinable && local) {
        nameError(as, ErrorCode::IllegalLocalLabel, name, declaration);
        t.labelOnLine = false;
        return;
    }
    if (!local && !legalFirstCharacter(name[0]) && !(name[0] == '.' && as.settings.syntax.dottedNames)) {
        nameError(as, ErrorCode::IllegalLabelFirstCharacter, name, declaration);
        t.labelOnLine = false;
        t.lastLabelRecord = t.labelRecord = nullptr;
        return;
    }
    if (redefinable) {
        bool known = findSymbol(as, name, false, 0, true);
        if (as.run.passNumber == 2) {
            if (!known) return finish(&t.scratch);
            SymbolRecord* r = t.foundRecord;
            bool named;
            return finish(r->line == as.run.lineCount ? replayFor(as, name, named) : r);
        }
        if (known) return finish(t.foundRecord);
    } else if (local) {
        if (as.run.passNumber == 1 && !serialInRange(as, serial)) {
            t.labelOnLine = false;
            return;
        }
        SymbolRecord* r = defineLocalLabel(as, newRecord());
        finish(r);
        if (as.run.passNumber == 2) checkDefinition(as, name, true, declaration);
        return;
    }
    if (as.run.passNumber == 1) {
        if (!serialInRange(as, serial)) {
            t.labelOnLine = false;
            return;
        }
        SymbolRecord* r = createRecord(as, name, fill);
        // Most scopes hold no local label: nothing to close.
        if (!redefinable && as.localLabels.scopeUsed) closeLocalScope(as);
        return finish(r);
    }
    bool named;
    SymbolRecord* r = replayFor(as, name, named);
    finish(r);
    if (as.localLabels.scopeUsed) closeLocalScope(as);
    // The label's record, when the index holds it for its name, is the one the
    // check's search would find.
    checkDefinition(as, name, false, declaration, named && r->firstOfName ? r : nullptr);
}

} // namespace

uint8_t hashName(const SymbolName& name) {
    auto b = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(name[i])); };
    return static_cast<uint8_t>(b(0) + b(1) + b(3) + b(5) + b(7) + b(9));
}

void SymbolTable::startFirstPass() {
    for (HashBucket& b : buckets) b = HashBucket{};
    HashBucket& home = buckets[kLocationBucket];
    home.buffers.push_back(std::make_unique<RecordBuffer>());
    home.lastBuffer = 0;
    home.inNewest = 1;
    locationSymbol = &(*home.buffers[0])[0];
    *locationSymbol = SymbolRecord{};
    locationSymbol->name = makeName("$");
    locationSymbol->flags = symflag::Relocatable;
    locationPending = false;
    index.clear();
    indexed = 0;
    addToIndex(*this, locationSymbol);
    nextSerial = 1;
    publicCount = 0;
    labelRecord = lastLabelRecord = foundRecord = nullptr;
    xref.clear();
    xrefBlock = xrefNext = 0;
}

void SymbolTable::startSecondPass() {
    for (HashBucket& b : buckets) {
        b.replayBuffer = 0;
        b.replayCount = 0;
    }
    buckets[kLocationBucket].replayCount = 1; // the location symbol is not replayed
    nextSerial = 1;
    publicCount = 0;
    locationSymbol->flags |= symflag::Relocatable;
}

void defineLabel(Assembler& as, std::string_view label, LabelEffect effect) {
    // The name: the first 32 characters, up to a NUL the label may hold.
    const char* text = label.data();
    auto n = static_cast<size_t>(scanUntil<kNul>(text, text + std::min<size_t>(label.size(), 32)) - text);
    SymbolName name = plainName(text, n);
    // Local or not is decided on the 32-character name, as every lookup decides it.
    char mark = as.localLabels.localLabelChar;
    defineName(as, name, effect, false, n >= 2 && (name[0] == mark || name[n - 1] == mark));
}

void defineDeclaredName(Assembler& as, const SymbolName& name) {
    defineName(as, name, LabelEffect::Location, true, isLocalName(as.localLabels, name));
}

bool lookupSymbol(Assembler& as, const SymbolName& name, int slot) {
    return findSymbol(as, name, isLocalName(as.localLabels, name), slot, false);
}

bool lookupSymbol(Assembler& as, const SymbolName& name, int slot, bool local) {
    return findSymbol(as, name, local, slot, false);
}

const SymbolRecord* peekSymbol(Assembler& as, std::string_view name) {
    if (name.empty()) return nullptr;
    SymbolName symbol = makeName(name);
    return isLocalName(as.localLabels, symbol) ? findLocalLabel(as.localLabels, symbol)
                                               : searchBucket(as.symbols, symbol);
}

uint16_t lineLocationSegment(Assembler& as) {
    if (as.symbols.locationPending) giveLocation(as);
    return as.expr.locationSegment;
}

} // namespace v6809
