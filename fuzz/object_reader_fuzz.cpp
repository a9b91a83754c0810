// Reads arbitrary bytes as an object file and prints what it could read.
#include "object/ObjectReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    v6809::objfile::ObjectFile file;
    v6809::objfile::ReadError error;
    if (v6809::objfile::readObjectFile(std::span<const uint8_t>(data, size), file, error))
        (void)v6809::objfile::dumpObjectFile(file);
    else
        (void)v6809::objfile::formatReadError(error);
    return 0;
}
