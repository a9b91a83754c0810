// Runs v6809run on arbitrary command lines and files in memory. The input is
// split at its first NUL: before it, the arguments, one a line; after it, the
// bytes of the files "a" and "b" and of standard input. An even first byte runs
// a program, with a cycle limit added after the arguments so that every run
// ends; an odd one runs the rest as --step-json vectors from standard input.
// Nothing may crash, hang or read out of bounds; a run ends with a status.
#include "platform/MemoryPlatform.h"
#include "sim/RunTool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool vectors = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t nul = text.find('\0');
    const std::string_view argText = text.substr(0, nul);
    const std::string_view rest = nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1);

    v6809::MemoryPlatform platform;
    platform.terminal = false;
    platform.files["a"] = std::vector<uint8_t>(rest.begin(), rest.end());
    platform.files["b"] = std::vector<uint8_t>(rest.begin(), rest.begin() + static_cast<long>(rest.size() / 2));
    platform.input = std::string(rest);

    std::vector<std::string> args;
    if (vectors) {
        args = {"--step-json", "-"};
    } else {
        size_t from = 0;
        while (from <= argText.size() && args.size() < 64) {
            const size_t end = std::min(argText.find('\n', from), argText.size());
            args.emplace_back(argText.substr(from, end - from));
            from = end + 1;
        }
        args.push_back("--max-cycles=20000");
    }
    const int status = v6809::sim::runSimulator(platform, args);
    if (status < 0 || status > 255) __builtin_trap();
    return 0;
}
