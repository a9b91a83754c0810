#pragma once
// Loading programs into the simulator's 64K: Motorola S-records, Intel HEX,
// Disk BASIC (LOADM) binaries, object files linked on the fly, and raw images.
#include "link/LinkOptions.h"
#include "link/Linker.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace v6809 {
class Platform;
}

namespace v6809::sim {

// No image file is read beyond this size, as no object file is.
constexpr size_t kMaxImageFileSize = size_t{16} << 20;

enum class ImageFormat { Unknown, SRecords, IntelHex, Decb, Object, Raw };

// "S-records", "Intel HEX", ...
const char* formatName(ImageFormat format);

// The 64K address space as the loaded files left it.
struct LoadedImage {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(0x10000, 0);
    std::bitset<0x10000> loaded; // the addresses some file gave a byte
    std::optional<uint16_t> start;
    std::string startFile; // the file the start address came from
    // The symbols of the object files linked, as v6809link --symbols lists them.
    std::vector<link::SymbolAddress> symbols;

    struct Run {
        uint16_t address = 0;
        uint32_t length = 0;
    };
    // The loaded addresses as runs, in address order.
    std::vector<Run> runs() const;
    // The reset vector at $FFFE, when a file loaded both of its bytes.
    std::optional<uint16_t> resetVector() const;
};

struct ImageInput {
    std::string path;
    // Set: the file is a raw image loaded here, whatever its content.
    std::optional<uint16_t> rawAddress;
};

struct LoadOptions {
    std::vector<ImageInput> files; // loaded in this order
    // How object files are linked: the base, the placed sections, the direct page.
    link::LinkOptions link;
    // The option that loads a raw image, for the message about a file of no known format.
    std::string rawOption = "--load ADDR";
};

// The format of a file by its content; never Raw, which only an explicit load
// address selects. Tried in this order: object file (its signature and the
// header's constant bytes), DECB binary (first byte 00), then, after any
// leading blank lines, S-records ("S0" to "S9") and Intel HEX (":").
ImageFormat detectImageFormat(std::span<const uint8_t> bytes);

// Reads every file into one image. The object files among them are linked
// together, and their image takes the place of the first of them. No address
// may be loaded twice; the first file that gives a start address gives it.
// False when anything failed, with one line per fault in `errors`, each
// naming the file and the offset or line.
bool loadImages(Platform& platform, const LoadOptions& options, LoadedImage& image,
                std::vector<std::string>& errors);

} // namespace v6809::sim
