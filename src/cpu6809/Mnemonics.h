#pragma once

namespace v6809 {

struct Assembler;

// Offers the upper-cased operation word to the mnemonic tables; true when an
// instruction took the line.
bool lookupMnemonic(Assembler& as);

} // namespace v6809
