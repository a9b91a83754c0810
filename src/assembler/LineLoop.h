#pragma once

namespace v6809 {

struct Assembler;

// One pass over the source: every line is read, split into label, operation
// and operand, dispatched, checked, listed and counted.
void assembleLines(Assembler& as);

} // namespace v6809
