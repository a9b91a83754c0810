#include "directives/DirectiveTable.h"

#include "driver/Assembler.h"

namespace v6809 {

// The directives are not built yet.
bool lookupDirective(Assembler&) { return false; }
bool switchToNamedSection(Assembler&) { return false; }

} // namespace v6809
