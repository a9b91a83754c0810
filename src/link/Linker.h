#pragma once
#include "link/LinkOptions.h"

#include <cstdint>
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

// An object file already read, and the name its messages give it.
struct ObjectBytes {
    std::string path;
    std::vector<uint8_t> bytes;
};

// A symbol at its final address, as the symbol file lists it.
struct SymbolAddress {
    std::string name;
    uint16_t address = 0;
};

// The product of a link in memory: the 64K image, which of its bytes code
// records placed, and the start address.
struct LinkedImage {
    std::vector<uint8_t> bytes;
    std::vector<bool> placed;
    bool hasStart = false;
    uint16_t start = 0;
    std::vector<SymbolAddress> symbols; // what --symbols would write
    std::vector<std::string> errors;    // the linker's messages, without its name
};

// Links the inputs as v6809link does with `options` (whose inputs, output,
// format and map are not used) without touching a file: for v6809run, which
// loads object files. False, with the messages in image.errors, when the link fails.
bool linkInMemory(std::vector<ObjectBytes> inputs, const LinkOptions& options, LinkedImage& image);

} // namespace v6809::link
