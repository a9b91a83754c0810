#include "symbols/SymbolTable.h"

#include "driver/Assembler.h"

namespace v6809 {

// The symbol table is not built yet; labels are accepted and not kept.
void defineLabel(Assembler&) {}
void updateLocationSymbol(Assembler&) {}

} // namespace v6809
