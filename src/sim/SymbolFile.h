#pragma once
// The symbols of a program, for the simulator's trace and commands: read from
// the "NAME EQU $ADDR" lines that v6809link --symbols writes (which v6809 can
// also INCLUDE), or from the linker's map.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace v6809 {
class Platform;
}

namespace v6809::sim {

class SymbolMap {
public:
    // Adds a name unless it is there already.
    void add(const std::string& name, uint16_t address);
    std::optional<uint16_t> address(std::string_view name) const;
    // The names at an address in the order they were read; empty when none.
    const std::vector<std::string>& namesAt(uint16_t address) const;
    size_t size() const { return byName_.size(); }
    // Every address that has names, in address order.
    const std::map<uint16_t, std::vector<std::string>>& byAddress() const { return byAddress_; }

private:
    std::map<std::string, uint16_t, std::less<>> byName_;
    std::map<uint16_t, std::vector<std::string>> byAddress_;
    std::vector<std::string> none_;
};

// Reads a symbol file or a map; a fault is "line N: message".
//
// A symbol file holds lines "NAME EQU VALUE", blank lines, and comment lines
// whose first character other than a blank is "*" or ";"; a comment may also
// follow the value. A map is recognised by its first line, "Sections"; its
// "Symbols by name" list is read. VALUE is written $1234, 1234H, 0x1234 or
// 4660, with a "-" before it for a negative one. A value outside $0000-$FFFF
// is a constant, not an address, and is not kept. A name given twice must
// have the same value both times.
bool readSymbols(std::string_view text, SymbolMap& symbols, std::string& fault);

// The same for a file; its name begins the fault.
bool loadSymbolFile(Platform& platform, const std::string& path, SymbolMap& symbols, std::string& fault);

} // namespace v6809::sim
