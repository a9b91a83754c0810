#pragma once
// Tables of names grouped by first letter, A onwards, each group (even an
// empty one) closed by an entry with an empty name: the layout of the
// mnemonic, register and directive tables.
#include <array>
#include <cstddef>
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

// The first entry of `name`'s group that matches it whole, or nullptr.
template <typename Entry, size_t N, size_t Groups>
const Entry* findInGroup(const std::array<Entry, N>& table, const std::array<int, Groups>& index,
                         std::string_view name) {
    if (name.empty() || name[0] < 'A' || static_cast<size_t>(name[0] - 'A') >= Groups) return nullptr;
    int start = index[static_cast<size_t>(name[0] - 'A')];
    if (start < 0) return nullptr;
    // Names are a few letters long: comparing them in place beats a call to memcmp.
    auto same = [&](std::string_view entry) {
        if (entry.size() != name.size()) return false;
        for (size_t k = 0; k < name.size(); ++k)
            if (entry[k] != name[k]) return false;
        return true;
    };
    for (size_t i = static_cast<size_t>(start); i < N && !table[i].name.empty(); ++i)
        if (same(table[i].name)) return &table[i];
    return nullptr;
}

} // namespace v6809
