// Loads arbitrary bytes as an image file (by its content, linked when it is an
// object file, then as a raw image), reads each of its lines as a test vector
// and as a line of a symbol file: nothing may crash, hang or read out of
// bounds. A vector that reads must read back the same from its own result.
#include "platform/MemoryPlatform.h"
#include "sim/JsonLines.h"
#include "sim/LoadText.h"
#include "sim/Loaders.h"
#include "sim/SymbolFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void loadAsImage(const uint8_t* data, size_t size) {
    v6809::MemoryPlatform platform;
    platform.files["in"] = std::vector<uint8_t>(data, data + size);
    v6809::sim::LoadOptions options;
    options.files.push_back({"in", std::nullopt});
    options.link.base = 0x1000;
    // The first two bytes choose where the raw image goes.
    const uint16_t at = size >= 2 ? static_cast<uint16_t>(data[0] << 8 | data[1]) : 0;
    v6809::sim::LoadedImage image;
    std::vector<std::string> errors;
    if (v6809::sim::loadImages(platform, options, image, errors)) (void)image.runs();
    options.files[0].rawAddress = at;
    v6809::sim::loadImages(platform, options, image, errors);
}

void readAsVectors(std::string_view text) {
    v6809::sim::TextLines lines(text);
    std::string_view line;
    v6809::sim::TestVector vector;
    v6809::sim::TestVector again;
    v6809::sim::JsonFault fault;
    std::string out;
    while (lines.next(line)) {
        if (!v6809::sim::readTestVector(line, vector, fault)) {
            (void)v6809::sim::formatJsonFault(lines.number(), fault);
            continue;
        }
        out.clear();
        v6809::sim::writeStepResult(out, vector, vector.initial, 1);
        out.pop_back(); // the line feed
        if (!v6809::sim::readTestVector(out, again, fault) || !(again.initial == vector.initial))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    loadAsImage(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readAsVectors(text);
    v6809::sim::SymbolMap symbols;
    std::string fault;
    v6809::sim::readSymbols(text, symbols, fault);
    return 0;
}
