#pragma once
#include "core/DiagnosticState.h"
#include "symbols/SymbolRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace v6809 {

struct Assembler;

// Stored macro bodies: blocks of 8192 bytes; a stored line never crosses a
// block end (a line that would is moved whole into the next block, and the
// byte kBlockMark at its old start says so).
struct BodyStore {
    static constexpr size_t kBlockBytes = 8192;
    static constexpr uint8_t kBlockMark = 254;
    using Block = std::array<uint8_t, kBlockBytes>;

    struct Position {
        size_t block = 0;
        size_t offset = 0;
    };

    std::vector<std::unique_ptr<Block>> blocks;
    Position write; // where the next stored byte goes

    uint8_t at(Position p) const { return (*blocks[p.block])[p.offset]; }
};

// One macro: its name as written and where its body starts and ends.
struct MacroEntry {
    SymbolName name{};
    BodyStore::Position body;
    BodyStore::Position end; // behind the closing line, once it is recorded
    bool closed = false;
};

// 27 chains, one a first letter and one for the rest, of blocks of 10 entries.
struct MacroTable {
    static constexpr size_t kChains = 27;
    static constexpr size_t kSlots = 10;
    struct Block {
        std::array<MacroEntry, kSlots> slots{};
        size_t used = 0;
    };
    std::array<std::vector<std::unique_ptr<Block>>, kChains> chains;
    // The first definition of every name, so that a call is one probe.
    std::unordered_map<std::string, const MacroEntry*> firstByName;
};

// The expansion that is running, and what it saved of the conditional state
// at its call.
struct ExpansionFrame {
    static constexpr size_t kHeaderBytes = 47;   // its size on the macro stack, without the arguments
    static constexpr size_t kArgumentRoom = 252; // characters of argument text, then a line feed

    bool running = false; // false: the frame of the source itself
    BodyStore::Position body;
    BodyStore::Position end; // the expansion ends here even when its closing line is skipped
    bool hasEnd = false;
    uint16_t expansionNumber = 0;
    int32_t savedDepth = 0;
    int32_t savedActiveDepth = 0;
    bool savedSuppression = false;
    // For messages about the expansion's lines: the macro, and the place of the
    // call line in the source (an expansion called from another has the place
    // of the first call), with the column of its operation field.
    const MacroEntry* macro = nullptr;
    SourcePlace call;
    std::string argumentText = "\n"; // the call's operand, ended by a line feed

    size_t stackBytes() const { return kHeaderBytes + argumentText.size(); }
};

// Macro definition and expansion state.
struct MacroState {
    static constexpr size_t kStackBytes = 16384;
    static constexpr size_t kMaxFormals = 126; // formal n is stored as the byte 0x80 + n

    bool macroDefining = false;
    bool macroExpanding = false;
    bool macrosFirst = false; // MACFIRST
    char delimiterOpen = 0;   // MACDELIM: { [ or (, 0 for none
    char delimiterClose = 0;
    SymbolName macroName{}; // the label of a MACRO line

    MacroTable table;
    BodyStore bodies;
    std::vector<std::string> formals; // of the definition being recorded
    MacroEntry* recording = nullptr;  // the definition being recorded in pass 1

    ExpansionFrame frame;
    std::vector<ExpansionFrame> stack; // interrupted expansions, innermost last
    size_t stackUsed = 0;              // bytes the stacked frames take of kStackBytes
    uint16_t expansionCounter = 0;

    void resetLine() { macroName = SymbolName{}; }
    void startPass();
};

// Offers the operation word to the macro table; true when a macro took the line.
bool tryMacroCall(Assembler& as);
// Records a line of an open macro definition.
void recordBodyLine(Assembler& as);
// Puts the next line of the running expansion into the line buffer; false when
// the expansion ran out of body (its closing line was skipped) and the source
// goes on instead.
bool nextExpansionLine(Assembler& as);
// Ends the running expansion: the interrupted one, or the source, goes on.
void popFrame(Assembler& as);

// Words of a body line: a word ends before a blank, tab, ",", ";", ":", "|",
// "#" (unless `hashInWord`), the line feed or an expression operator.
// Returns the end of the word that starts at `p`.
size_t wordEnd(std::string_view text, size_t p, bool hashInWord);
// The separator run behind a word: the separator (an operator whole), and
// behind a blank, tab, "," or ";" the blanks that follow.
size_t separatorEnd(std::string_view text, size_t p);

} // namespace v6809
