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
    {"ASCII",    true,  dir::ascii},
    {"ASK",      true,  dir::ask},
    {"ASCLIST",  true,  dir::asciiList},
    end(),
    {"BYTE",     true,  dir::fcb},
    {"BLKB",     true,  dir::blkb},
    {"BLKW",     true,  dir::blkw},
    {"BLKL",     true,  dir::blkl},
    end(),
    {"COMMENT",  true,  dir::comment},
    {"COND",     false, dir::ifNonZero},
    {"CONDLIST", true,  dir::condList},
    end(),
    {"DB",       true,  dir::fcb},
    {"DEFB",     true,  dir::fcb},
    {"DW",       true,  dir::fdb},
    {"DEFW",     true,  dir::fdb},
    {"DS",       true,  dir::rmb},
    {"DEFS",     true,  dir::rmb},
    {"DEFL",     true,  dir::set},
    {"DOUBLE",   true,  dir::floatDouble},
    end(),
    {"EQU",      true,  dir::equ},
    {"EQUAL",    true,  dir::equ},
    {"ENDC",     false, dir::endBlock},
    {"ENDIF",    false, dir::endBlock},
    {"ELSE",     false, dir::elseBlock},
    {"ENDM",     true,  dir::endMacro},
    {"EXTERN",   true,  dir::external},
    {"EXTERNAL", true,  dir::external},
    {"EJECT",    false, dir::page},
    {"END",      false, dir::end},
    {"ENDS",     true,  dir::ends},
    end(),
    {"FCB",      true,  dir::fcb},
    {"FDB",      true,  dir::fdb},
    {"FCC",      true,  dir::fcc},
    {"FILLCHAR", true,  dir::fillCharacter},
    {"FILL",     true,  dir::fill},
    {"FLOAT",    true,  dir::floatSingle},
    end(),
    {"GLOBAL",   true,  dir::global},
    end(),
    {"HEADING",  true,  dir::title},
    end(),
    {"IFNZ",     false, dir::ifNonZero},
    {"IFZ",      false, dir::ifZero},
    {"IF",       false, dir::ifNonZero},
    {"INCLUDE",  true,  dir::include},
    {"IFMA",     false, dir::ifArgument},
    {"IFNMA",    false, dir::ifNoArgument},
    {"IFCLEAR",  true,  dir::endBlock},
    {"IFTRUE",   false, dir::ifNonZero},
    {"IFNTRUE",  false, dir::ifZero},
    {"IFFALSE",  false, dir::ifZero},
    {"IFNFALSE", false, dir::ifNonZero},
    {"IFNDEF",   false, dir::ifNotDefined},
    {"IFDEF",    false, dir::ifDefined},
    {"IFSAME",   false, dir::ifSame},
    {"IFNSAME",  false, dir::ifDifferent},
    {"IFDIFF",   false, dir::ifDifferent},
    {"IFNDIFF",  false, dir::ifSame},
    {"IFEXT",    false, dir::ifExternal},
    {"IFNEXT",   false, dir::ifNotExternal},
    {"IFREL",    false, dir::ifRelocatable},
    {"IFNREL",   false, dir::ifAbsolute},
    {"IFABS",    false, dir::ifAbsolute},
    {"IFNABS",   false, dir::ifRelocatable},
    end(),
    end(), // J
    end(), // K
    {"LIST",     true,  dir::list},
    {"LONG",     true,  dir::longWord},
    {"LWORD",    true,  dir::longWord},
    {"LONGW",    true,  dir::longWord},
    {"LLCHAR",   true,  dir::localLabelCharacter},
    end(),
    {"MACRO",    true,  dir::macro},
    {"MACEND",   true,  dir::endMacro},
    {"MACEXIT",  true,  dir::macroExit},
    {"MACLIST",  true,  dir::macroList},
    {"MACFIRST", true,  dir::macroFirst},
    {"MACDELIM", true,  dir::macroDelimiters},
    end(),
    {"NAM",      true,  dir::title},
    end(),
    {"ORG",      true,  dir::org},
    {"ORIGIN",   true,  dir::org},
    {"OPTIONS",  true,  dir::options},
    end(),
    {"PAG",      false, dir::page},
    {"PAGE",     false, dir::page},
    {"PW",       false, dir::pageWidth},
    {"PL",       false, dir::pageLength},
    {"PASS1",    true,  dir::pass1},
    {"PUBLIC",   true,  dir::global},
    end(),
    end(), // Q
    {"RMB",      true,  dir::rmb},
    {"RECSIZE",  true,  dir::recordSize},
    {"RADIX",    true,  dir::radix},
    end(),
    {"SET",      true,  dir::set},
    {"SETDP",    true,  handleSetdp},
    {"STTL",     true,  dir::subtitle},
    {"SUBTITLE", true,  dir::subtitle},
    {"SECTION",  true,  dir::section},
    {"SPACES",   true,  dir::spaces},
    {"STRING",   true,  dir::fcb},
    {"SYMBOLS",  true,  dir::symbols},
    end(),
    {"TTL",      true,  dir::title},
    {"TITLE",    true,  dir::title},
    {"TOP",      true,  dir::topMargin},
    {"TWOCHAR",  true,  dir::twoChar},
    end(),
    end(), // U
    {"VAR",      true,  dir::set},
    end(),
    {"WORD",     true,  dir::fdb},
    end(),
    {"XREF",     true,  dir::external},
    {"XDEF",     true,  dir::global},
    end(),
    end(), // Y
    end(), // Z
});
// clang-format on

static_assert(lettersGrouped(kDirectives, 26, 1, 8), "one closed group per letter, names unique");

// The table behind one open-addressed index on the whole name, packed a
// character a byte: a lookup is one probe, and finds what the letter groups
// hold (every name of at most eight characters stands in its letter's group).
constexpr uint64_t packName(std::string_view name) {
    uint64_t key = 0;
    for (size_t i = 0; i < name.size(); ++i)
        key |= static_cast<uint64_t>(static_cast<uint8_t>(name[i])) << (8 * i);
    return key;
}

struct IndexSlot {
    uint64_t key = 0;
    const DirectiveEntry* entry = nullptr;
};

constexpr size_t kIndexSize = 256;
constexpr size_t slotOf(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 56); }

constexpr auto kDirectiveIndex = [] {
    std::array<IndexSlot, kIndexSize> index{};
    for (const DirectiveEntry& e : kDirectives) {
        if (e.name.empty()) continue;
        size_t i = slotOf(packName(e.name));
        while (index[i].entry != nullptr) i = (i + 1) % kIndexSize;
        index[i] = {packName(e.name), &e};
    }
    return index;
}();

const DirectiveEntry* findDirective(std::string_view name) {
    if (name.empty() || name.size() > 8) return nullptr;
    uint64_t key = packName(name);
    for (size_t i = slotOf(key); kDirectiveIndex[i].entry != nullptr; i = (i + 1) % kIndexSize)
        if (kDirectiveIndex[i].key == key) return kDirectiveIndex[i].entry;
    return nullptr;
}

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
    const DirectiveEntry* e = findDirective(operationName(as));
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
