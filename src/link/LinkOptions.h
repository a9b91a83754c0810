#pragma once
// The command line of v6809link, taken apart into plain settings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace v6809::link {

enum class OutputFormat { Raw, Srec, Ihex, Decb };

struct SectionPlacement {
    std::string name;
    uint16_t address = 0;
};

struct LinkOptions {
    std::vector<std::string> inputs;
    std::string output; // empty: derived from the first input
    OutputFormat format = OutputFormat::Srec;
    std::vector<SectionPlacement> sections;
    uint16_t base = 0;
    bool baseGiven = false; // without --base the sections begin behind the direct page's
    uint8_t directPage = 0;
    std::string mapFile;    // empty: no map
    std::string symbolFile; // empty: no symbol file
    bool help = false;
    bool version = false;
};

// Fills `options` from the arguments after the program name; false with a
// message (without the program's name) when they cannot be used.
bool parseLinkArguments(const std::vector<std::string>& args, LinkOptions& options, std::string& error);

// A number as the assembler writes it ($3000, 3000H, %101, 101B, @17, 17O,
// 17Q, 12288, 12288D) or as 0x3000; none above 32 bits.
std::optional<uint32_t> parseNumber(const std::string& text);
// The same up to 64 bits, for counts such as the simulator's cycles.
std::optional<uint64_t> parseWideNumber(std::string_view text);

// The output name used when -o is not given: the first input without its
// extension, plus the format's usual one.
std::string defaultOutputName(const std::string& firstInput, OutputFormat format);

// The name with ".obj" added when its last path component has no extension.
std::string withObjectExtension(const std::string& name);

} // namespace v6809::link
