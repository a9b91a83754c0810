#pragma once
// v6809run --step-json: single-instruction test vectors, one JSON line each,
// through the simulated 6809, one result line each.
#include <string>

namespace v6809 {
class Platform;
}

namespace v6809::sim {

// Reads `path` (standard input for "-") line by line; for each vector runs one
// instruction from its "initial" state, memory not listed being 0, and writes
// to standard output the vector's other members as they came, "final" (the
// registers, and "ram" with every address listed in "initial" and then every
// other address the instruction wrote, each once, with its value after) and
// "cycles". Blank lines are skipped. A line that is not a vector stops the run
// with its fault (exit status 1); a vector whose instruction is undefined gets
// its initial state back as "final" and 0 cycles, a message, and exit status 3
// at the end; otherwise the exit status is 0.
int runStepJson(Platform& platform, const std::string& path);

} // namespace v6809::sim
