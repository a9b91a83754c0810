#include "symbols/LocalLabels.h"

#include "core/Assembler.h"

namespace v6809 {

namespace {

bool isMarker(const SymbolRecord& r, char marker) { return r.name[0] == marker; }

void markSlot(LocalLabelList& list, LocalLabelList::Position p, char marker) {
    list.at(p) = SymbolRecord{};
    list.at(p).name[0] = marker;
}

// Before writing at the continuation slot, the list moves on to a new block.
void makeRoom(LocalLabelList& list) {
    if (list.write.slot < LocalLabelList::kRecordSlots) return;
    markSlot(list, list.write, LocalLabelList::kContinuation);
    list.blocks.push_back(std::make_unique<LocalLabelList::Block>());
    list.write = {list.blocks.size() - 1, 0};
}

// Pass 2 follows a continuation marker written in pass 1. A pass 2 that has
// gone past what pass 1 wrote (the passes assembled different lines) stays
// on the last slot of the list.
void followContinuation(LocalLabelList& list) {
    if (list.write.slot > LocalLabelList::kRecordSlots) list.write.slot = LocalLabelList::kRecordSlots;
    if (isMarker(list.at(list.write), LocalLabelList::kContinuation) &&
        list.write.block + 1 < list.blocks.size())
        list.write = {list.write.block + 1, 0};
}

} // namespace

LocalLabelList::LocalLabelList() { blocks.push_back(std::make_unique<Block>()); }

void LocalLabelList::startPass(int passNumber) {
    markSlot(*this, {0, 0}, kSeparator);
    write = scopeStart = {0, 1};
    // Pass 2 walks what pass 1 wrote; pass 1 starts with an empty list.
    if (passNumber == 1) markSlot(*this, write, kSeparator);
    scopeUsed = false;
}

SymbolRecord* defineLocalLabel(Assembler& as, const SymbolRecord& record) {
    LocalLabelList& list = as.localLabels;
    list.scopeUsed = true;
    if (as.run.passNumber == 1) {
        makeRoom(list);
        SymbolRecord& slot = list.at(list.write);
        slot = record;
        ++list.write.slot;
        markSlot(list, list.write, LocalLabelList::kSeparator);
        return &slot;
    }
    followContinuation(list);
    SymbolRecord& slot = list.at(list.write);
    if (isMarker(slot, LocalLabelList::kSeparator) || isMarker(slot, LocalLabelList::kContinuation)) {
        list.scratch = record;
        return &list.scratch;
    }
    ++list.write.slot;
    return &slot;
}

void closeLocalScope(Assembler& as) {
    LocalLabelList& list = as.localLabels;
    if (!list.scopeUsed) return;
    if (as.run.passNumber == 1) {
        makeRoom(list);
        markSlot(list, list.write, LocalLabelList::kSeparator);
        ++list.write.slot;
        list.scopeStart = list.write;
        makeRoom(list);
        list.scopeStart = list.write;
        // The new scope is empty until its first local label.
        markSlot(list, list.write, LocalLabelList::kSeparator);
    } else {
        followContinuation(list);
        // Pass 2 steps over the separator pass 1 wrote here.
        if (isMarker(list.at(list.write), LocalLabelList::kSeparator)) ++list.write.slot;
        followContinuation(list);
        list.scopeStart = list.write;
    }
    list.scopeUsed = false;
}

SymbolRecord* findLocalLabel(LocalLabelList& list, const SymbolName& name) {
    LocalLabelList::Position p = list.scopeStart;
    while (p.block < list.blocks.size() && p.slot <= LocalLabelList::kRecordSlots) {
        SymbolRecord& r = list.at(p);
        if (isMarker(r, LocalLabelList::kContinuation)) {
            p = {p.block + 1, 0};
            continue;
        }
        if (isMarker(r, LocalLabelList::kSeparator)) return nullptr;
        if (sameName(r.name, name)) return &r;
        ++p.slot;
    }
    return nullptr;
}

} // namespace v6809
