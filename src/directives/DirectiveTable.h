#pragma once
#include "symbols/SymbolTable.h"

namespace v6809 {

struct Assembler;

// Offers the operation word to the directive table; true when it names a directive.
bool lookupDirective(Assembler& as);
// What the directive the operation word names (as lookupDirective finds it)
// makes of a label on its line.
LabelEffect operationLabelEffect(Assembler& as);
// An operation word that names a section switches to it; false when it names none.
bool switchToNamedSection(Assembler& as);

} // namespace v6809
