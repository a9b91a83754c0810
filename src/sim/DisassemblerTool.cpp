#include "sim/DisassemblerTool.h"

#include "platform/Platform.h"
#include "sim/Disassembler.h"
#include "sim/HexText.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <set>
#include <string_view>

namespace v6809::sim {

namespace {

constexpr const char* kVersion = "v6809dis 4.00f\n";

constexpr const char* kUsage = "Usage: v6809dis [--start ADDR] [--symbols FILE] IMAGE\n"
                               "       v6809dis --help | --version\n"
                               "\n"
                               "Disassembles a raw memory image into source text for v6809 that assembles\n"
                               "back to the same bytes, and writes it to standard output: an ORG, then one\n"
                               "instruction a line with its address and bytes as commentary, FCB for bytes\n"
                               "that are no instruction. Branch targets get labels.\n"
                               "\n"
                               "options:\n"
                               "  --start ADDR    where the image's first byte lies (default 0)\n"
                               "  --symbols FILE  names for addresses, one \"NAME EQU $ADDR\" a line\n"
                               "  --help          print this summary and stop\n"
                               "  --version       print the version and stop\n"
                               "\n"
                               "ADDR: $3000, 3000H, 0x3000 or 12288 (quote a $ in the shell).\n";

struct Options {
    uint16_t start = 0;
    std::string image;
    std::string symbols; // empty: none
    bool help = false;
    bool version = false;
};

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 99;
}

// An address as the assembler writes numbers ($3000, 3000H, decimal) or as 0x3000.
std::optional<uint16_t> parseAddress(std::string_view t) {
    int radix = 10;
    if (t.size() > 1 && t[0] == '$') {
        t.remove_prefix(1);
        radix = 16;
    } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        t.remove_prefix(2);
        radix = 16;
    } else if (t.size() > 1 && (t.back() == 'H' || t.back() == 'h')) {
        t.remove_suffix(1);
        radix = 16;
    }
    if (t.empty()) return std::nullopt;
    uint32_t value = 0;
    for (char c : t) {
        int d = digitValue(c);
        if (d >= radix) return std::nullopt;
        value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(d);
        if (value > 0xFFFF) return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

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
        std::optional<uint16_t> start = parseAddress(value);
        if (!start) {
            error = "option --start: " + value + " is not an address from 0 to $FFFF";
            return false;
        }
        o.start = *start;
    }
    if (o.image.empty()) {
        error = "no image given (see v6809dis --help)";
        return false;
    }
    return true;
}

// The file's bytes, but no more than one past `limit`: the caller tells a
// file that is too large by its size. False with a message when it cannot be opened.
bool readFile(Platform& platform, const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
              std::string& error) {
    Platform::Handle h = platform.openRead(path);
    if (h == Platform::kNoFile) {
        error = path + ": cannot be opened";
        return false;
    }
    uint8_t block[8192];
    for (size_t n; bytes.size() <= limit && (n = platform.read(h, block, sizeof block)) != 0;)
        bytes.insert(bytes.end(), block, block + std::min(n, limit + 1 - bytes.size()));
    platform.close(h);
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Lines "NAME EQU $ADDR" (EQU in any case, ADDR as for --start); empty lines
// and lines beginning with * or ; are skipped. Each name and each address once.
bool readSymbols(const std::vector<uint8_t>& bytes, const std::string& path, SymbolNames& names,
                 std::string& error) {
    std::set<std::string> seen;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::vector<std::string_view> words;
        for (size_t i = 0; i < line.size();) {
            while (i < line.size() && isBlank(line[i])) ++i;
            size_t from = i;
            while (i < line.size() && !isBlank(line[i])) ++i;
            if (i > from) words.push_back(line.substr(from, i - from));
        }
        if (words.empty() || words[0][0] == '*' || words[0][0] == ';') continue;
        std::string where = path + ": line " + std::to_string(number) + ": ";
        auto equ = [](std::string_view w) {
            return w.size() == 3 && (w[0] | 0x20) == 'e' && (w[1] | 0x20) == 'q' && (w[2] | 0x20) == 'u';
        };
        std::optional<uint16_t> address =
            words.size() == 3 && equ(words[1]) ? parseAddress(words[2]) : std::nullopt;
        if (!address) {
            error = where + "not NAME EQU $ADDR";
            return false;
        }
        std::string name(words[0]);
        if (!seen.insert(name).second) {
            error = where + name + " is named twice";
            return false;
        }
        // The first name of an address is the one used.
        names.emplace(*address, name);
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
    SymbolNames names;
    if (!o.symbols.empty()) {
        std::vector<uint8_t> text;
        constexpr size_t kSymbolFileLimit = size_t{16} << 20;
        bool read = readFile(platform, o.symbols, kSymbolFileLimit, text, error);
        if (read && text.size() > kSymbolFileLimit) {
            error = o.symbols + ": larger than 16 MiB, which no symbol file is";
            read = false;
        }
        if (!read || !readSymbols(text, o.symbols, names, error)) {
            platform.writeError("v6809dis: " + error + "\n");
            return 1;
        }
    }
    // A raw image: its bytes from --start on, up to the end of memory.
    ImageSegment segment;
    segment.address = o.start;
    const size_t room = 0x10000 - size_t{o.start};
    if (!readFile(platform, o.image, room, segment.bytes, error) || segment.bytes.size() > room) {
        if (error.empty())
            error = o.image + ": more than the " + std::to_string(room) + " bytes from " +
                    wordValue(o.start) + " to the end of memory";
        platform.writeError("v6809dis: " + error + "\n");
        return 1;
    }
    platform.writeOut(disassemble({segment}, names));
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
