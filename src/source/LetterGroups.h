#pragma once
// Tables of names grouped by first letter, A onwards, each group (even an
// empty one) closed by an entry with an empty name: the layout of the
// mnemonic, register and directive tables.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace v6809 {

// Where each letter's group begins: group k starts after the k-th closing entry.
template <size_t Groups, typename Entry, size_t N>
constexpr std::array<int, Groups> letterIndex(const std::array<Entry, N>& table) {
    std::array<int, Groups> index{};
    size_t group = 0;
    for (size_t i = 0; i + 1 < N && group + 1 < Groups; ++i)
        if (table[i].name.empty()) index[++group] = static_cast<int>(i + 1);
    return index;
}

// What a hand edit could break: every name in the group of its first letter,
// names unique and of an allowed length, `groups` groups, the last one closed.
template <typename Entry, size_t N>
constexpr bool lettersGrouped(const std::array<Entry, N>& table, size_t groups, size_t minLength,
                              size_t maxLength) {
    size_t closed = 0;
    for (size_t i = 0; i < N; ++i) {
        std::string_view name = table[i].name;
        if (name.empty()) {
            ++closed;
            continue;
        }
        if (name.size() < minLength || name.size() > maxLength) return false;
        if (name[0] != static_cast<char>('A' + closed)) return false;
        for (size_t k = 0; k < i; ++k)
            if (table[k].name == name) return false;
    }
    return closed == groups && table[N - 1].name.empty();
}

// A name of up to eight characters packed a character a byte, the first in
// the lowest byte: the key of the one-probe indexes over these tables.
constexpr uint64_t packName(std::string_view name) {
    uint64_t key = 0;
    for (size_t i = 0; i < name.size(); ++i)
        key |= static_cast<uint64_t>(static_cast<uint8_t>(name[i])) << (8 * i);
    return key;
}

// Whether one of the eight bytes of w is NUL, and w with the bytes from its
// first NUL on cleared: eight bytes of a name work area made a packed name.
// The zero-byte test marks the top bit of the first NUL, and maybe of bytes
// above it, never below.
constexpr uint64_t kZeroByteOnes = 0x0101010101010101u, kZeroByteHighs = 0x8080808080808080u;
constexpr bool hasNul(uint64_t w) { return ((w - kZeroByteOnes) & ~w & kZeroByteHighs) != 0; }
constexpr uint64_t upToNul(uint64_t w) {
    uint64_t zero = (w - kZeroByteOnes) & ~w & kZeroByteHighs;
    uint64_t firstNul = zero & (~zero + 1);
    return w & ((firstNul >> 7) - 1);
}

} // namespace v6809
