#include "directives/DirectiveTable.h"

#include "cpu6809/Cpu.h"
#include "directives/Directives.h"
#include "driver/Assembler.h"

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

constexpr bool directivesWellFormed() {
    int closed = 0;
    for (size_t i = 0; i < kDirectives.size(); ++i) {
        const DirectiveEntry& e = kDirectives[i];
        if (e.name.empty()) {
            ++closed;
            continue;
        }
        if (e.name[0] != 'A' + closed || e.name.size() > 8 || e.handler == nullptr) return false;
        for (size_t k = 0; k < i; ++k)
            if (kDirectives[k].name == e.name) return false;
    }
    return closed == 26;
}
static_assert(directivesWellFormed(), "one closed group per letter, names unique and at most 8 characters");

constexpr std::array<int, 26> directiveIndex() {
    std::array<int, 26> index{};
    size_t group = 0;
    for (size_t i = 0; i + 1 < kDirectives.size() && group + 1 < index.size(); ++i)
        if (kDirectives[i].name.empty()) index[++group] = static_cast<int>(i + 1);
    return index;
}

constexpr auto kDirectiveIndex = directiveIndex();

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
    std::string_view name = operationName(as);
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
    for (size_t i = static_cast<size_t>(kDirectiveIndex[static_cast<size_t>(name[0] - 'A')]);
         !kDirectives[i].name.empty(); ++i) {
        const DirectiveEntry& e = kDirectives[i];
        if (e.name != name) continue;
        if (!(as.cond.skipping() && e.skippable)) e.handler(as);
        as.line.flags.relaxedEndCheck = true;
        return true;
    }
    return false;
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
