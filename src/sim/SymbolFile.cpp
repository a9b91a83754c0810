#include "sim/SymbolFile.h"

#include "link/LinkOptions.h"
#include "sim/LoadFormats.h"
#include "sim/LoadText.h"

namespace v6809::sim {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The next word of a line: the characters up to a blank; `pos` moves past it.
std::string_view word(std::string_view line, size_t& pos) {
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    const size_t start = pos;
    while (pos < line.size() && !isBlank(line[pos])) ++pos;
    return line.substr(start, pos - start);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
}

// A value as the assembler or the linker's map writes it, with an optional "-".
std::optional<int64_t> parseValue(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    const std::optional<uint32_t> n = link::parseNumber(std::string(text));
    if (!n) return std::nullopt;
    return negative ? -int64_t{*n} : int64_t{*n};
}

// A word shown in a message: a long one is cut.
std::string shown(std::string_view text) {
    constexpr size_t kShown = 40;
    return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)).append("...");
}

class Reader {
public:
    Reader(SymbolMap& symbols, std::string& fault) : symbols_(symbols), fault_(fault) {}

    bool symbolFile(TextLines& lines) {
        std::string_view line;
        while (lines.next(line)) {
            size_t pos = 0;
            const std::string_view name = word(line, pos);
            if (name.empty() || name[0] == '*' || name[0] == ';') continue;
            if (!isLetter(name[0]) && name[0] != '_' && name[0] != '$')
                return fail(lines.number(),
                            "a symbol name begins with a letter, _ or $, not " + describeChar(name[0]));
            if (!equalsIgnoringCase(word(line, pos), "EQU"))
                return fail(lines.number(), "EQU must follow the name " + shown(name));
            const std::string_view value = word(line, pos);
            if (value.empty()) return fail(lines.number(), "a value must follow EQU");
            const std::string_view rest = word(line, pos);
            if (!rest.empty() && rest[0] != ';' && rest[0] != '*')
                return fail(lines.number(), "only a comment may follow the value, not " + shown(rest));
            if (!define(lines.number(), name, value)) return false;
        }
        return true;
    }

    // The linker's map: the lines of "Symbols by name" up to the next blank line.
    bool map(TextLines& lines) {
        std::string_view line;
        bool inList = false;
        while (lines.next(line)) {
            if (!inList) {
                inList = line == "Symbols by name";
                continue;
            }
            if (isBlankLine(line)) return true;
            size_t pos = 0;
            const std::string_view name = word(line, pos);
            const std::string_view value = word(line, pos);
            if (line.substr(0, 2) != "  " || value.empty())
                return fail(lines.number(), "a line of \"Symbols by name\" holds a name, a value and a file");
            if (!define(lines.number(), name, value)) return false;
        }
        if (inList) return true;
        fault_ = "after line " + std::to_string(lines.number()) + ": the map has no \"Symbols by name\"";
        return false;
    }

private:
    bool fail(uint32_t line, std::string message) {
        fault_ = "line " + std::to_string(line) + ": " + message;
        return false;
    }

    bool define(uint32_t line, std::string_view name, std::string_view valueText) {
        const std::optional<int64_t> value = parseValue(valueText);
        if (!value) return fail(line, shown(valueText) + " is not a value ($1234, 1234H, 0x1234 or 4660)");
        const std::string key(name);
        auto [at, added] = lines_.emplace(key, Definition{line, *value});
        if (!added) {
            if (at->second.value == *value) return true;
            return fail(line, shown(name) + " is given a second value; line " +
                                  std::to_string(at->second.line) + " gave it another");
        }
        if (*value >= 0 && *value <= 0xFFFF) symbols_.add(key, static_cast<uint16_t>(*value));
        return true;
    }

    struct Definition {
        uint32_t line;
        int64_t value;
    };
    SymbolMap& symbols_;
    std::string& fault_;
    std::map<std::string, Definition, std::less<>> lines_;
};

bool isMap(std::string_view text) {
    TextLines lines(text);
    std::string_view line;
    while (lines.next(line))
        if (!isBlankLine(line)) return line == "Sections";
    return false;
}

} // namespace

void SymbolMap::add(const std::string& name, uint16_t address) {
    if (!byName_.emplace(name, address).second) return;
    byAddress_[address].push_back(name);
}

std::optional<uint16_t> SymbolMap::address(std::string_view name) const {
    auto at = byName_.find(name);
    if (at == byName_.end()) return std::nullopt;
    return at->second;
}

const std::vector<std::string>& SymbolMap::namesAt(uint16_t address) const {
    auto at = byAddress_.find(address);
    return at == byAddress_.end() ? none_ : at->second;
}

bool readSymbols(std::string_view text, SymbolMap& symbols, std::string& fault) {
    Reader reader(symbols, fault);
    TextLines lines(text);
    return isMap(text) ? reader.map(lines) : reader.symbolFile(lines);
}

bool loadSymbolFile(Platform& platform, const std::string& path, SymbolMap& symbols, std::string& fault) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(platform, path, bytes, fault)) return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (readSymbols(text, symbols, fault)) return true;
    fault = path + ": " + fault;
    return false;
}

} // namespace v6809::sim
