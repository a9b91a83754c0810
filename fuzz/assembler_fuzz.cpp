// Assembles arbitrary bytes as a source file, in memory, with a full listing
// to every destination: nothing may crash, hang or read out of bounds.
#include "driver/Driver.h"
#include "platform/MemoryPlatform.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    v6809::MemoryPlatform platform;
    platform.files["prog.asm"] = std::vector<uint8_t>(data, data + size);
    platform.files["inc.asm"] = std::vector<uint8_t>(data, data + size / 2);
    v6809::runMain(platform, {"-q", "prog", "-DX"});
    return 0;
}
