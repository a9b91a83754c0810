#pragma once
// Sources made into memory images in memory, for the instruction set, the
// simulator and the disassembler tests.
#include "TestSupport.h"
#include "link/Linker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace v6809::test {

// Assembles `source` and links it into a raw image: the bytes from the lowest
// to the highest placed address. Empty, with a failure that shows what the
// tools said, when either of them fails.
inline std::vector<uint8_t> assembleImage(const std::string& source) {
    MemoryPlatform p;
    addFile(p, "prog.asm", source);
    int assembled = runMain(p, {"-q", "prog", "-N"});
    int linked = assembled == 0 ? link::runLinker(p, {"--format", "raw", "-o", "prog.rom", "prog.obj"}) : 1;
    if (assembled != 0 || linked != 0) {
        ADD_FAILURE() << "the source did not assemble and link:\n" << p.output << p.errorOutput;
        return {};
    }
    return p.files["prog.rom"];
}

} // namespace v6809::test
