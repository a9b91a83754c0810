// Links arbitrary bytes as an object file, in memory, alone or joined with
// itself, into each output format with a map: nothing may crash, hang or
// read out of bounds, whatever the file holds.
#include "link/Linker.h"
#include "platform/MemoryPlatform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static constexpr const char* kFormats[] = {"raw", "srec", "ihex", "decb"};
    v6809::MemoryPlatform platform;
    platform.files["a.obj"] = std::vector<uint8_t>(data, data + size);
    std::vector<std::string> args = {"--format", kFormats[size % 4], "--base", "$1000", "--dp", "$20",
                                     "--map",    "out.map",          "-o",     "out",   "a.obj"};
    if ((size / 4) % 2 == 1) args.push_back("a.obj");
    v6809::link::runLinker(platform, args);
    return 0;
}
