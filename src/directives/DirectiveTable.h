#pragma once

namespace v6809 {

struct Assembler;

// Offers the operation word to the directive table; true when it names a directive.
bool lookupDirective(Assembler& as);
// An operation word that names a section switches to it; false when it names none.
bool switchToNamedSection(Assembler& as);

} // namespace v6809
