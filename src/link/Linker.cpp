#include "link/Linker.h"

#include "link/FixUps.h"
#include "link/Inputs.h"
#include "link/MapFile.h"
#include "link/OutputFormats.h"
#include "link/Placement.h"
#include "link/Symbols.h"
#include "platform/Platform.h"

#include <algorithm>
#include <new>

namespace v6809::link {

namespace {

constexpr size_t kMaxMessages = 50;

constexpr const char* kVersion = "v6809link 4.00f\n";

constexpr const char* kUsage =
    "Usage: v6809link [options] FILE.obj...\n"
    "       v6809link --help | --version\n"
    "\n"
    "Links object files of the v6809 assembler into one program. Sections of the\n"
    "same name are joined in command-line order; a section with an origin stays\n"
    "there, PAGE0 and the other direct-page sections go into the direct page, the\n"
    "others follow one another from the base. \".obj\" is added to a FILE without\n"
    "an extension.\n"
    "\n"
    "options:\n"
    "  -o FILE              output file (default: the first input's name with\n"
    "                       .rom, .s19, .hex or .bin for the format)\n"
    "  --format FORMAT      raw, srec, ihex or decb (default srec)\n"
    "  --section NAME=ADDR  place section NAME at ADDR\n"
    "  --base ADDR          where the other sections begin (default: behind\n"
    "                       the direct-page sections, else 0)\n"
    "  --dp PAGE            the direct page, 0 to $FF (default 0)\n"
    "  --map FILE           write the sections and symbols to FILE\n"
    "  --symbols FILE       write each symbol as NAME EQU $ADDR to FILE\n"
    "  --help               print this summary and stop\n"
    "  --version            print the version and stop\n"
    "\n"
    "formats:\n"
    "  raw   the bytes from the lowest to the highest placed address, gaps filled\n"
    "        with the fill character (FILLCHAR)\n"
    "  srec  Motorola S-records: S0 header, S1 data of RECSIZE bytes, S5 count,\n"
    "        S9 start address\n"
    "  ihex  Intel HEX: data records of RECSIZE bytes, start address (type 05),\n"
    "        end record\n"
    "  decb  Color Computer Disk BASIC binary for LOADM\n"
    "\n"
    "ADDR and PAGE: $3000, 3000H, 0x3000 or 12288 (quote a $ in the shell).\n";

struct OutputFile {
    std::string path;
    std::vector<uint8_t> bytes;
};

// The last path component without its extension: the S0 record's text.
std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The files the link writes must be none of its inputs and none of each
// other, compared as files, however they are spelled; "" when they are not.
std::string clashingFiles(Platform& platform, const LinkOptions& o, const std::string& output) {
    struct Written {
        const char* what;
        const std::string& path;
        std::string identity;
    };
    std::vector<Written> written;
    written.push_back({"the output file", output, platform.fileIdentity(output)});
    if (!o.mapFile.empty()) written.push_back({"the map file", o.mapFile, platform.fileIdentity(o.mapFile)});
    if (!o.symbolFile.empty())
        written.push_back({"the symbol file", o.symbolFile, platform.fileIdentity(o.symbolFile)});
    auto spelled = [](const std::string& other, const std::string& path) {
        return other == path ? std::string() : " (" + other + ")";
    };
    for (const std::string& input : o.inputs) {
        const std::string identity = platform.fileIdentity(input);
        for (const Written& w : written)
            if (w.identity == identity)
                return std::string(w.what) + " " + w.path + " is also an input" + spelled(input, w.path);
    }
    for (size_t i = 1; i < written.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (written[i].identity == written[j].identity)
                return std::string(written[i].what) + " " + written[i].path + " is also " + written[j].what +
                       spelled(written[j].path, written[i].path);
    return "";
}

// Creates each file and writes it whole; at the first failure the files
// created so far are removed again.
bool writeFiles(Platform& platform, const std::vector<OutputFile>& files, std::string& error) {
    std::vector<std::string> created;
    for (const OutputFile& f : files) {
        Platform::Handle h = platform.create(f.path);
        if (h == Platform::kNoFile) {
            error = f.path + ": cannot be created";
        } else {
            created.push_back(f.path);
            size_t written = platform.write(h, f.bytes.data(), f.bytes.size());
            platform.close(h);
            if (written == f.bytes.size()) continue;
            error = f.path + ": the write came up short (disk full?)";
        }
        for (const std::string& path : created) platform.remove(path);
        return false;
    }
    return true;
}

int link(Platform& platform, const LinkOptions& options) {
    Link link(options);
    const std::string output =
        options.output.empty() ? defaultOutputName(options.inputs.front(), options.format) : options.output;
    std::string error = clashingFiles(platform, options, output);
    if (!error.empty()) {
        link.error(error);
    } else {
        // Each step needs the one before it to have succeeded.
        loadInputs(platform, link);
        if (!link.failed()) scanInputs(link);
        if (!link.failed()) placeSections(link);
        if (!link.failed()) resolveSymbols(link);
        if (!link.failed()) buildImage(link);
    }
    if (!link.failed()) {
        std::vector<OutputFile> files = {{output, formatOutput(link, options.format, baseName(output))}};
        if (!options.mapFile.empty()) {
            std::string map = mapText(link);
            files.push_back({options.mapFile, std::vector<uint8_t>(map.begin(), map.end())});
        }
        if (!options.symbolFile.empty()) {
            std::string symbols = symbolFileText(link);
            files.push_back({options.symbolFile, std::vector<uint8_t>(symbols.begin(), symbols.end())});
        }
        if (writeFiles(platform, files, error)) return 0;
        link.error(error);
    }
    // A damaged file can fault in every record; the first messages tell enough.
    const size_t shown = std::min(link.errors.size(), kMaxMessages);
    for (size_t i = 0; i < shown; ++i) platform.writeError("v6809link: " + link.errors[i] + "\n");
    if (shown < link.errors.size())
        platform.writeError("v6809link: " + std::to_string(link.errors.size() - shown) +
                            (link.errors.size() - shown == 1 ? " more error\n" : " more errors\n"));
    return 1;
}

} // namespace

int runLinker(Platform& platform, const std::vector<std::string>& args) {
    try {
        LinkOptions options;
        std::string error;
        if (!parseLinkArguments(args, options, error)) {
            platform.writeError("v6809link: " + error + "\n");
            return 1;
        }
        if (options.help || options.version) {
            platform.writeOut(options.help ? kUsage : kVersion);
            platform.flushOut();
            return 0;
        }
        return link(platform, options);
    } catch (const std::bad_alloc&) {
        platform.writeError("v6809link: not enough memory\n");
        return 1;
    }
}

} // namespace v6809::link
