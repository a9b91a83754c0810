#pragma once
#include "expr/Value80.h"
#include "source/CharSet.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace v6809 {

// A symbol name: the first 32 characters, NUL padded (a name of exactly 32
// characters has no terminator).
using SymbolName = std::array<char, 32>;

inline SymbolName makeName(std::string_view text) {
    SymbolName name{};
    size_t n = text.size() < name.size() ? text.size() : name.size();
    if (n == 0) return name;
    if (const void* nul = std::memchr(text.data(), '\0', n))
        n = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
    std::memcpy(name.data(), text.data(), n);
    return name;
}

inline constexpr CharSet kNul = CharSet::of(std::string_view("\0", 1));

// The position of the first NUL among the 32 bytes at p, 32 when there is none.
inline size_t firstNulOf32(const char* p) {
    return static_cast<size_t>(scanUntil<kNul, Reads::Exact>(p, p + 32) - p);
}

inline size_t nameLength(const SymbolName& name) { return firstNulOf32(name.data()); }

// The name of a term that holds no NUL, `length` characters at p, where 32
// bytes may be read: its first 32 characters, NUL padded. (A loop the
// compiler does in whole words.)
inline SymbolName plainName(const char* p, size_t length) {
    SymbolName name;
    auto n = static_cast<uint8_t>(length < 32 ? length : 32);
    for (uint8_t i = 0; i < 32; ++i) {
        char c = p[i];
        name[i] = i < n ? c : '\0';
    }
    return name;
}

// What makeName gives the 32 characters at p (up to the first NUL), and its
// length, n.
inline SymbolName nameAt(const char* p, size_t& n) {
    n = firstNulOf32(p);
    return plainName(p, n);
}

// The i-th eight bytes of a name, loaded as one word.
inline uint64_t nameWord(const SymbolName& name, size_t i) {
    uint64_t w;
    std::memcpy(&w, name.data() + 8 * i, sizeof w);
    return w;
}

// Two names compared as four words.
inline bool sameName(const SymbolName& a, const SymbolName& b) {
    return ((nameWord(a, 0) ^ nameWord(b, 0)) | (nameWord(a, 1) ^ nameWord(b, 1)) |
            (nameWord(a, 2) ^ nameWord(b, 2)) | (nameWord(a, 3) ^ nameWord(b, 3))) == 0;
}

namespace symflag {
inline constexpr uint8_t Relocatable = 0x01;
inline constexpr uint8_t External = 0x02;
inline constexpr uint8_t Equ = 0x04;
inline constexpr uint8_t Set = 0x08;
inline constexpr uint8_t Public = 0x10;
inline constexpr uint8_t SectionName = 0x20;
} // namespace symflag

// One symbol. Its 59-byte form is copied into the object file for externals
// and publics, so serialize() keeps the layout byte for byte.
struct SymbolRecord {
    static constexpr size_t kSize = 59;

    SymbolName name{};
    Value80 value;        // for an external, bytes 0-1 hold its external number
    uint16_t segment = 0; // segment word of the location at definition
    uint8_t section = 0;
    uint8_t flags = 0;
    uint8_t sectionAttr = 0; // bit 0: defined in a direct-page section
    uint8_t dataSize = 0;    // 1 byte, 2 word, 4 long data
    uint8_t listWork = 0;    // working byte of the symbol listing
    uint8_t floatKind = 0;   // 2 FLOAT, 4 DOUBLE
    uint8_t adjusted = 0;
    uint32_t line = 0; // the file keeps its low 16 bits
    uint16_t serial = 0;
    bool firstOfName = false; // not in the file: the symbol index finds this record for its name

    bool has(uint8_t flag) const { return (flags & flag) != 0; }
    uint16_t externNumber() const { return value.low16(); }

    std::array<uint8_t, kSize> serialize() const {
        std::array<uint8_t, kSize> out{};
        for (size_t i = 0; i < name.size(); ++i) out[i] = static_cast<uint8_t>(name[i]);
        value.store(out.data() + 32);
        out[42] = static_cast<uint8_t>(segment);
        out[43] = static_cast<uint8_t>(segment >> 8);
        out[44] = section;
        out[45] = flags;
        out[46] = sectionAttr;
        out[47] = dataSize;
        out[48] = listWork;
        out[49] = floatKind;
        out[50] = adjusted;
        out[54] = static_cast<uint8_t>(line);
        out[55] = static_cast<uint8_t>(line >> 8);
        out[56] = static_cast<uint8_t>(serial);
        out[57] = static_cast<uint8_t>(serial >> 8);
        return out;
    }
};

} // namespace v6809
