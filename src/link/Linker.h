#pragma once
#include <string>
#include <vector>

namespace v6809 {
class Platform;
}

namespace v6809::link {

// v6809link: links the object files the arguments name and writes the output
// and the map; returns the exit status, 0 on success, else 1. Nothing is
// written unless the whole link succeeded.
int runLinker(Platform& platform, const std::vector<std::string>& args);

} // namespace v6809::link
