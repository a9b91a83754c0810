#include "directives/DirectiveTable.h"

#include "core/Assembler.h"
#include "cpu6809/Cpu.h"
#include "directives/Directives.h"
#include "source/LetterGroups.h"

#include <array>
#include <string_view>

namespace v6809 {

namespace {

struct DirectiveEntry {
    std::string_view name; // empty: closes a letter group
    bool skippable;        // not run while a false conditional block is skipped
    void (*handler)(Assembler&);
};

constexpr DirectiveEntry end() { return {"", true, nullptr}; }

// clang-format off
// Grouped by first letter A to Z, each group closed, searched in this order.
// name        skippable handler
constexpr auto kDirectives = std::to_array<DirectiveEntry>({
    {"ASCII", true, dir::ascii},
    end(),
    {"BYTE", true, dir::fcb},
    {"BLKB", true, dir::blkb},
    {"BLKW", true, dir::blkw},
    {"BLKL", true, dir::blkl},
    end(),
    end(), // C
    {"DB", true, dir::fcb},
    {"DEFB", true, dir::fcb},
    {"DW", true, dir::fdb},
    {"DEFW", true, dir::fdb},
    {"DS", true, dir::rmb},
    {"DEFS", true, dir::rmb},
    {"DEFL", true, dir::set},
    {"DOUBLE", true, dir::floatDouble},
    end(),
    {"EQU", true, dir::equ},
    {"EQUAL", true, dir::equ},
    {"EXTERN", true, dir::external},
    {"EXTERNAL", true, dir::external},
    {"END", false, dir::end},
    {"ENDS", true, dir::ends},
    end(),
    {"FCB", true, dir::fcb},
    {"FDB", true, dir::fdb},
    {"FCC", true, dir::fcc},
    {"FLOAT", true, dir::floatSingle},
    end(),
    {"GLOBAL", true, dir::global},
    end(),
    end(), // H
    end(), // I
    end(), // J
    end(), // K
    {"LONG", true, dir::longWord},
    {"LWORD", true, dir::longWord},
    {"LONGW", true, dir::longWord},
    end(),
    end(), // M
    end(), // N
    {"ORG", true, dir::org},
    {"ORIGIN", true, dir::org},
    end(),
    {"PUBLIC", true, dir::global},
    end(),
    end(), // Q
    {"RMB", true, dir::rmb},
    end(),
    {"SET", true, dir::set},
    {"SETDP", true, handleSetdp},
    {"SECTION", true, dir::section},
    {"STRING", true, dir::fcb},
    end(),
    end(), // T
    end(), // U
    {"VAR", true, dir::set},
    end(),
    {"WORD", true, dir::fdb},
    end(),
    {"XREF", true, dir::external},
    {"XDEF", true, dir::global},
    end(),
    end(), // Y
    end(), // Z
});
// clang-format on

static_assert(lettersGrouped(kDirectives, 26, 1, 8), "one closed group per letter, names unique");
constexpr auto kDirectiveIndex = letterIndex<26>(kDirectives);

std::string_view operationName(const Assembler& as) {
    const char* work = as.line.symbolWork.data();
    size_t n = 0;
    while (n < as.line.symbolWork.size() && work[n] != '\0') ++n;
    std::string_view name(work, n);
    if (!name.empty() && name[0] == '.') name.remove_prefix(1);
    return name;
}

} // namespace

bool lookupDirective(Assembler& as) {
    const DirectiveEntry* e = findInGroup(kDirectives, kDirectiveIndex, operationName(as));
    if (e == nullptr) return false;
    if (!(as.cond.skipping() && e->skippable)) e->handler(as);
    as.line.flags.relaxedEndCheck = true;
    return true;
}

bool switchToNamedSection(Assembler& as) {
    // The operation as written: case kept, a leading "." dropped.
    const auto& text = as.line.operationText;
    size_t start = text[0] == '.' ? 1 : 0;
    size_t n = start;
    while (n < text.size() && text[n] != '\0') ++n;
    SymbolName name = makeName(std::string_view(text.data() + start, n - start));
    if (!lookupSymbol(as, name, 0) || !as.symbols.foundRecord->has(symflag::SectionName)) return false;
    switchSection(as, *as.symbols.foundRecord, true);
    return true;
}

} // namespace v6809
