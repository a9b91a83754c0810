#pragma once
#include "link/Link.h"
#include "link/Linker.h"

namespace v6809::link {

// The text of --map: the sections with address, size and files, the symbols
// (publics and debug symbols) by name and by address, and the start address.
std::string mapText(const Link& link);

// The symbols of --symbols: each name once, sorted by address, ties by name.
std::vector<SymbolAddress> symbolList(const Link& link);

// The text of --symbols: "NAME EQU $ADDR" for each name of symbolList, which
// the assembler can INCLUDE.
std::string symbolFileText(const Link& link);

} // namespace v6809::link
