#pragma once
#include "symbols/SymbolRecord.h"

#include <memory>
#include <vector>

namespace v6809 {

struct Assembler;

// Local labels live apart from the hash table, scope after scope, in blocks of
// 100 record slots and one slot for the continuation marker.
struct LocalLabelList {
    static constexpr size_t kRecordSlots = 100;
    static constexpr char kSeparator = 0x7E;    // scope separator / end of list
    static constexpr char kContinuation = 0x7F; // the list goes on in the next block

    struct Block {
        std::array<SymbolRecord, kRecordSlots + 1> slots;
    };
    struct Position {
        size_t block = 0;
        size_t slot = 0;
    };

    char localLabelChar = '?'; // LLCHAR; kept from pass to pass
    std::vector<std::unique_ptr<Block>> blocks;
    Position write;
    Position scopeStart;
    bool scopeUsed = false;
    SymbolRecord scratch; // stands in when pass 2 meets a label pass 1 did not record

    LocalLabelList();
    void startPass(int passNumber);
    SymbolRecord& at(Position p) { return blocks[p.block]->slots[p.slot]; }
};

// A name of two or more characters that begins or ends with localLabelChar.
// Inline: every symbol lookup asks it.
inline bool isLocalName(const LocalLabelList& list, const SymbolName& name) {
    size_t n = nameLength(name);
    return n >= 2 && (name[0] == list.localLabelChar || name[n - 1] == list.localLabelChar);
}
// Pass 1 appends `record`; pass 2 hands back the record pass 1 appended here.
SymbolRecord* defineLocalLabel(Assembler& as, const SymbolRecord& record);
// An ordinary label ends the scope of the local labels before it.
void closeLocalScope(Assembler& as);
SymbolRecord* findLocalLabel(LocalLabelList& list, const SymbolName& name);

} // namespace v6809
