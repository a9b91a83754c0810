#pragma once
// The command line of v6809dis: an image and its options in, the source on
// standard output.
#include <string>
#include <vector>

namespace v6809 {
class Platform;
}

namespace v6809::sim {

// Returns the exit status: 0 when the source was written, 1 otherwise, with
// one line on standard error saying why.
int runDisassembler(Platform& platform, const std::vector<std::string>& args);

} // namespace v6809::sim
