#pragma once
// The search for a name, inline for the lookups of the evaluator's terms.
#include "core/Assembler.h"
#include "symbols/LocalLabels.h"
#include "symbols/SymbolTable.h"

#include <vector>

namespace v6809 {

// A hash of the whole 32-byte name, spread over every bit of the index. A
// product carries a byte's influence only upward, so the last characters of a
// word (lab1234, lab1235) reach the low bits only through the final mix.
inline size_t nameHash(const SymbolName& name) {
    uint64_t h = (nameWord(name, 0) * 0x9E3779B97F4A7C15u) ^ (nameWord(name, 1) * 0xC2B2AE3D27D4EB4Fu) ^
                 (nameWord(name, 2) * 0x165667B19E3779F9u) ^ (nameWord(name, 3) * 0xD6E8FEB86659FD93u);
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93u;
    return static_cast<size_t>(h ^ (h >> 32));
}

// The slot of the index that holds `name`'s first record, or the empty slot
// where it would go. Inline: every lookup of a global name goes through it.
[[gnu::always_inline]] inline size_t probeIndex(const std::vector<SymbolRecord*>& index,
                                                const SymbolName& name) {
    size_t mask = index.size() - 1;
    size_t i = nameHash(name) & mask;
    while (index[i] != nullptr && !sameName(index[i]->name, name)) i = (i + 1) & mask;
    return i;
}

// The first record of `name` in creation order, or nullptr.
[[gnu::always_inline]] inline SymbolRecord* searchBucket(SymbolTable& table, const SymbolName& name) {
    if (table.index.empty()) return nullptr;
    return table.index[probeIndex(table.index, name)];
}

void appendXref(Assembler& as, uint16_t serial);
void giveLocation(Assembler& as);

// Gives the location symbol "$" the location of the line, at the latest
// when it is read. Most lines never read "$". A public "$" reaches the object
// file after the last line, with the location that line started at: it takes
// every line's location at once. Inline: the line loop calls it for every line.
inline void updateLocationSymbol(Assembler& as) {
    SymbolTable& t = as.symbols;
    if (!t.locationSymbol->has(symflag::Public)) {
        t.locationPending = true;
        return;
    }
    giveLocation(as);
}

// definitionCheck: the label definer's own lookups make no cross-reference entry.
// `known`: the record the search would find, when the caller has it already.
// `local`: whether the name is local, as isLocalName tells.
inline bool findSymbol(Assembler& as, const SymbolName& name, bool local, int slot, bool definitionCheck,
                       SymbolRecord* known = nullptr) {
    SymbolTable& t = as.symbols;
    t.found = false;
    SymbolRecord* r = known != nullptr ? known
                      : local          ? findLocalLabel(as.localLabels, name)
                                       : searchBucket(t, name);
    OperandToken& tok = as.expr.slot(slot);
    if (r == nullptr) {
        tok.forward = true;
        return false;
    }
    if (r == t.locationSymbol && t.locationPending) giveLocation(as);
    t.found = true;
    t.foundRecord = r;
    bool external = r->has(symflag::External);
    // The label definer's own checks look at declared externals one after another.
    if (tok.external && external && !definitionCheck) reportError(as, ErrorCode::MultipleExternals);
    if (!tok.external && external) {
        tok.external = true;
        tok.externNumber = r->externNumber();
    }
    if (r->has(symflag::Relocatable)) tok.sectionNumber = r->section;
    if (r->line > as.run.lineCount) tok.forward = true;
    if (r->sectionAttr & 1) tok.directPage = true;
    if (as.run.passNumber == 2 && as.settings.crossReference && !definitionCheck) appendXref(as, r->serial);
    return true;
}

} // namespace v6809
