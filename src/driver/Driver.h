#pragma once
#include <string>
#include <vector>

namespace v6809 {

class Platform;
struct Assembler;

// The whole run: set-up, both passes, object file, summary. Its outcome is errorCount.
void runAssembly(Assembler& as);
// The program: runs one assembly on the given platform and returns the exit status.
int runMain(Platform& platform, const std::vector<std::string>& args);

} // namespace v6809
