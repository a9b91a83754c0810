#pragma once
// v6809run: loads a program, runs it on the simulated machine with its
// devices, and reports how it stopped.
#include <string>
#include <vector>

namespace v6809 {
class Platform;
}

namespace v6809::sim {

// The exit statuses of v6809run other than the byte an --exit port is given.
namespace status {
inline constexpr int kStopped = 0;    // --stop-at, the return of --call, an SWI through $0000
inline constexpr int kFailed = 1;     // a usage error, a file that cannot be loaded or written
inline constexpr int kCycleLimit = 2; // --max-cycles ran out, or a wait that nothing can end
inline constexpr int kFault = 3;      // an undefined instruction, a write to read-only memory with --strict
} // namespace status

// Returns the exit status; messages go to standard error, each beginning "v6809run: ".
int runSimulator(Platform& platform, const std::vector<std::string>& args);

} // namespace v6809::sim
