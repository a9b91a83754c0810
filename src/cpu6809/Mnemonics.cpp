#include "cpu6809/Mnemonics.h"

#include "driver/Assembler.h"

namespace v6809 {

// The instruction set is not built yet.
bool lookupMnemonic(Assembler&) { return false; }

} // namespace v6809
