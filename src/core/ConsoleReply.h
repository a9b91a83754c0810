#pragma once
#include <string>

namespace v6809 {

struct Assembler;

// Reads one reply line from standard input with blanks and tabs dropped; false
// at the end of input. The prompts, the pause after an error line, ASK and the
// run-time selections all read their answers this way.
bool readConsoleLine(Assembler& as, std::string& reply);

} // namespace v6809
