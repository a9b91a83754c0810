#include "link/LinkOptions.h"

#include <string_view>

namespace v6809::link {

namespace {

constexpr std::string_view kHelpHint = " (see v6809link --help)";

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 99;
}

std::optional<uint64_t> digits(std::string_view text, int radix) {
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        int d = digitValue(c);
        if (d >= radix) return std::nullopt;
        const auto r = static_cast<uint64_t>(radix);
        if (value > (UINT64_MAX - static_cast<uint64_t>(d)) / r) return std::nullopt;
        value = value * r + static_cast<uint64_t>(d);
    }
    return value;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
}

struct FormatName {
    const char* name;
    OutputFormat format;
    const char* extension;
};

constexpr FormatName kFormats[] = {
    // name, format, extension of the default output name
    {"raw", OutputFormat::Raw, ".rom"},
    {"srec", OutputFormat::Srec, ".s19"},
    {"ihex", OutputFormat::Ihex, ".hex"},
    {"decb", OutputFormat::Decb, ".bin"},
};

// The position of the extension's '.' in the last path component, or npos.
size_t extensionDot(const std::string& name) {
    for (size_t i = name.size(); i-- > 0;) {
        if (name[i] == '/') return std::string::npos;
        if (name[i] == '.') return i;
    }
    return std::string::npos;
}

// Reads the options one by one; `value` fetches the argument of an option
// given as --name=value, --name value, -oFILE or -o FILE.
class Parser {
public:
    Parser(const std::vector<std::string>& args, LinkOptions& options, std::string& error)
        : args_(args), options_(options), error_(error) {}

    bool run() {
        bool onlyFiles = false;
        for (index_ = 0; index_ < args_.size(); ++index_) {
            const std::string& arg = args_[index_];
            if (onlyFiles || arg.size() < 2 || arg[0] != '-') {
                options_.inputs.push_back(withObjectExtension(arg));
                continue;
            }
            if (arg == "--") {
                onlyFiles = true;
                continue;
            }
            if (!option(arg)) return false;
            if (options_.help || options_.version) return true;
        }
        if (options_.inputs.empty()) return fail(std::string("no object files given").append(kHelpHint));
        return true;
    }

private:
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    bool value(const std::string& arg, std::string_view name, std::string& out) {
        if (arg.size() > name.size() && arg[name.size()] == '=') {
            out = arg.substr(name.size() + 1);
            return true;
        }
        if (name == "-o" && arg.size() > 2) {
            out = arg.substr(2);
            return true;
        }
        if (index_ + 1 >= args_.size())
            return fail(std::string("option ").append(name).append(" needs a value"));
        out = args_[++index_];
        return true;
    }

    // True when `arg` is the option `name`, alone or with "=value".
    static bool is(const std::string& arg, std::string_view name) {
        return arg.compare(0, name.size(), name) == 0 &&
               (arg.size() == name.size() || arg[name.size()] == '=');
    }

    bool address(std::string_view name, const std::string& text, uint32_t limit, uint32_t& out) {
        std::optional<uint32_t> n = parseNumber(text);
        if (!n || *n > limit)
            return fail(std::string("option ").append(name).append(": ").append(text).append(
                limit == 0xFF ? " is not a page from 0 to $FF" : " is not an address from 0 to $FFFF"));
        out = *n;
        return true;
    }

    bool option(const std::string& arg) {
        std::string text;
        uint32_t n = 0;
        if (arg == "--help") {
            options_.help = true;
            return true;
        }
        if (arg == "--version") {
            options_.version = true;
            return true;
        }
        if (arg.compare(0, 2, "-o") == 0 && arg.compare(0, 2, "--") != 0) {
            if (!value(arg, "-o", text)) return false;
            options_.output = text;
            return true;
        }
        if (is(arg, "--output")) {
            if (!value(arg, "--output", text)) return false;
            options_.output = text;
            return true;
        }
        if (is(arg, "--format")) {
            if (!value(arg, "--format", text)) return false;
            for (const FormatName& f : kFormats)
                if (equalsIgnoringCase(text, f.name)) {
                    options_.format = f.format;
                    return true;
                }
            return fail("unknown format " + text + " (raw, srec, ihex or decb)");
        }
        if (is(arg, "--section")) {
            if (!value(arg, "--section", text)) return false;
            size_t equals = text.find('=');
            if (equals == 0 || equals == std::string::npos)
                return fail("option --section " + text + ": write it as NAME=ADDR");
            std::string name = text.substr(0, equals);
            if (!address("--section", text.substr(equals + 1), 0xFFFF, n)) return false;
            for (const SectionPlacement& s : options_.sections)
                if (s.name == name) return fail("option --section: section " + name + " is placed twice");
            options_.sections.push_back({name, static_cast<uint16_t>(n)});
            return true;
        }
        if (is(arg, "--base")) {
            if (!value(arg, "--base", text) || !address("--base", text, 0xFFFF, n)) return false;
            options_.base = static_cast<uint16_t>(n);
            options_.baseGiven = true;
            return true;
        }
        if (is(arg, "--dp")) {
            if (!value(arg, "--dp", text) || !address("--dp", text, 0xFF, n)) return false;
            options_.directPage = static_cast<uint8_t>(n);
            return true;
        }
        if (is(arg, "--map")) {
            if (!value(arg, "--map", text)) return false;
            options_.mapFile = text;
            return true;
        }
        if (is(arg, "--symbols")) {
            if (!value(arg, "--symbols", text)) return false;
            options_.symbolFile = text;
            return true;
        }
        return fail("unknown option " + arg + std::string(kHelpHint));
    }

    const std::vector<std::string>& args_;
    LinkOptions& options_;
    std::string& error_;
    size_t index_ = 0;
};

} // namespace

bool parseLinkArguments(const std::vector<std::string>& args, LinkOptions& options, std::string& error) {
    options = LinkOptions{};
    error.clear();
    return Parser(args, options, error).run();
}

std::optional<uint64_t> parseWideNumber(std::string_view t) {
    if (t.size() > 1 && t[0] == '$') return digits(t.substr(1), 16);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return digits(t.substr(2), 16);
    if (t.size() > 1 && t[0] == '%') return digits(t.substr(1), 2);
    if (t.size() > 1 && t[0] == '@') return digits(t.substr(1), 8);
    if (t.size() > 1) {
        const std::string_view body = t.substr(0, t.size() - 1);
        switch (t.back()) {
        case 'H':
        case 'h': return digits(body, 16);
        case 'B':
        case 'b': return digits(body, 2);
        case 'O':
        case 'o':
        case 'Q':
        case 'q': return digits(body, 8);
        case 'D':
        case 'd': return digits(body, 10);
        default: break;
        }
    }
    return digits(t, 10);
}

std::optional<uint32_t> parseNumber(const std::string& text) {
    const std::optional<uint64_t> n = parseWideNumber(text);
    if (!n || *n > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(*n);
}

std::string defaultOutputName(const std::string& firstInput, OutputFormat format) {
    size_t dot = extensionDot(firstInput);
    std::string stem = dot == std::string::npos ? firstInput : firstInput.substr(0, dot);
    for (const FormatName& f : kFormats)
        if (f.format == format) return stem + f.extension;
    return stem;
}

std::string withObjectExtension(const std::string& name) {
    return extensionDot(name) == std::string::npos ? name + ".obj" : name;
}

} // namespace v6809::link
