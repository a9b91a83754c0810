#include "sim/DisassemblerTool.h"

#include "link/LinkOptions.h"
#include "platform/Platform.h"
#include "sim/Disassembler.h"
#include "sim/HexText.h"
#include "sim/Loaders.h"
#include "sim/SymbolFile.h"

#include <cstdint>
#include <new>
#include <optional>

namespace v6809::sim {

namespace {

constexpr const char* kVersion = "v6809dis 4.00f\n";

constexpr const char* kUsage =
    "Usage: v6809dis [--start ADDR] [--symbols FILE] IMAGE\n"
    "       v6809dis --help | --version\n"
    "\n"
    "Disassembles a memory image into source text for v6809 that assembles\n"
    "back to the same bytes, and writes it to standard output: an ORG for each\n"
    "run of loaded bytes, then one instruction a line with its address and bytes\n"
    "as commentary, FCB for bytes that are no instruction. Branch targets get\n"
    "labels. IMAGE is an S-record, Intel HEX or DECB file or an object file (linked\n"
    "as v6809link links it alone), or with --start a raw image.\n"
    "\n"
    "options:\n"
    "  --start ADDR    IMAGE is a raw image whose first byte lies at ADDR\n"
    "  --symbols FILE  names for addresses: \"NAME EQU $ADDR\" lines or a map\n"
    "  --help          print this summary and stop\n"
    "  --version       print the version and stop\n"
    "\n"
    "ADDR: $3000, 3000H, 0x3000 or 12288 (quote a $ in the shell).\n";

struct Options {
    std::optional<uint16_t> start;
    std::string image;
    std::string symbols; // empty: none
    bool help = false;
    bool version = false;
};

bool parseArguments(const std::vector<std::string>& args, Options& o, std::string& error) {
    bool onlyFiles = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyFiles || arg.size() < 2 || arg[0] != '-') {
            if (!o.image.empty()) {
                error = "one image only (see v6809dis --help)";
                return false;
            }
            o.image = arg;
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        if (arg == "--help" || arg == "--version") {
            (arg == "--help" ? o.help : o.version) = true;
            return true;
        }
        std::string name = arg.substr(0, arg.find('='));
        if (name != "--start" && name != "--symbols") {
            error = "unknown option " + arg + " (see v6809dis --help)";
            return false;
        }
        std::string value;
        if (name.size() < arg.size()) {
            value = arg.substr(name.size() + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = "option " + name + " needs a value";
            return false;
        }
        if (name == "--symbols") {
            o.symbols = value;
            continue;
        }
        const std::optional<uint32_t> start = link::parseNumber(value);
        if (!start || *start > 0xFFFF) {
            error = "option --start: " + value + " is not an address from 0 to $FFFF";
            return false;
        }
        o.start = static_cast<uint16_t>(*start);
    }
    if (o.image.empty()) {
        error = "no image given (see v6809dis --help)";
        return false;
    }
    return true;
}

int run(Platform& platform, const std::vector<std::string>& args) {
    Options o;
    std::string error;
    if (!parseArguments(args, o, error)) {
        platform.writeError("v6809dis: " + error + "\n");
        return 1;
    }
    if (o.help || o.version) {
        platform.writeOut(o.help ? kUsage : kVersion);
        platform.flushOut();
        return 0;
    }
    SymbolMap symbols;
    if (!o.symbols.empty() && !loadSymbolFile(platform, o.symbols, symbols, error)) {
        platform.writeError("v6809dis: " + error + "\n");
        return 1;
    }
    LoadOptions load;
    load.files.push_back({o.image, o.start});
    load.rawOption = "--start ADDR";
    LoadedImage image;
    std::vector<std::string> errors;
    if (!loadImages(platform, load, image, errors)) {
        for (const std::string& e : errors) platform.writeError("v6809dis: " + e + "\n");
        return 1;
    }
    for (const link::SymbolAddress& s : image.symbols) symbols.add(s.name, s.address);
    // The first name of an address is the one used.
    SymbolNames names;
    for (const auto& [address, list] : symbols.byAddress()) names.emplace(address, list.front());
    std::vector<ImageSegment> segments;
    for (const LoadedImage::Run& r : image.runs())
        segments.push_back({r.address, std::vector<uint8_t>(image.bytes.begin() + r.address,
                                                            image.bytes.begin() + r.address + r.length)});
    platform.writeOut(disassemble(segments, names));
    platform.flushOut();
    return 0;
}

} // namespace

int runDisassembler(Platform& platform, const std::vector<std::string>& args) {
    try {
        return run(platform, args);
    } catch (const std::bad_alloc&) {
        platform.writeError("v6809dis: not enough memory\n");
        return 1;
    }
}

} // namespace v6809::sim
