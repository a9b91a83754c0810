#pragma once
// Sets of characters, and the one search over them. The search is the only
// code that uses the processor's vector instructions: every scan for the end
// of a word, a field, a term or a line goes through it. A build with
// V6809_NO_SIMD (or for a processor without SSE2) searches a character at a
// time with the same sets.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#if defined(__SSE2__) && !defined(V6809_NO_SIMD)
#define V6809_SSE2_SEARCH 1
#include <emmintrin.h>
#endif

namespace v6809 {

// A set of byte values made at compile time from characters and ranges, or
// the complement of such a set. It holds the membership of every byte value,
// for the test of one character, and the characters and ranges it is made
// of, which the search compares sixteen characters at once with.
struct CharSet {
    static constexpr size_t kMaxSingles = 8;
    static constexpr size_t kMaxRanges = 4;

    std::array<bool, 256> member{};
    std::array<uint8_t, kMaxSingles> singles{};
    size_t singleCount = 0;
    std::array<std::pair<uint8_t, uint8_t>, kMaxRanges> ranges{};
    size_t rangeCount = 0;
    bool complement = false;
    // More characters or ranges than the search can hold, or a union with a
    // complement: the set may be tested, not searched for.
    bool tooWide = false;

    constexpr bool has(char c) const { return member[static_cast<uint8_t>(c)]; }

    // The characters of `chars`; a NUL is written as "\0" within the view.
    static constexpr CharSet of(std::string_view chars) {
        CharSet s;
        for (char c : chars) s.addSingle(static_cast<uint8_t>(c));
        return s;
    }
    static constexpr CharSet range(char first, char last) {
        CharSet s;
        s.addRange(static_cast<uint8_t>(first), static_cast<uint8_t>(last));
        return s;
    }

    constexpr CharSet operator|(const CharSet& other) const {
        CharSet s = *this;
        if (complement || other.complement) s.tooWide = true;
        for (size_t i = 0; i < other.singleCount; ++i) s.addSingle(other.singles[i]);
        for (size_t i = 0; i < other.rangeCount; ++i)
            s.addRange(other.ranges[i].first, other.ranges[i].second);
        s.tooWide = s.tooWide || other.tooWide;
        return s;
    }
    constexpr CharSet operator~() const {
        CharSet s = *this;
        for (bool& m : s.member) m = !m;
        s.complement = !complement;
        return s;
    }

private:
    constexpr void mark(uint8_t b) { member[b] = !complement; }
    constexpr void addSingle(uint8_t b) {
        if (singleCount == kMaxSingles)
            tooWide = true;
        else
            singles[singleCount++] = b;
        mark(b);
    }
    constexpr void addRange(uint8_t first, uint8_t last) {
        if (rangeCount == kMaxRanges)
            tooWide = true;
        else
            ranges[rangeCount++] = {first, last};
        for (unsigned b = first; b <= last; ++b) mark(static_cast<uint8_t>(b));
    }
};

#if defined(V6809_SSE2_SEARCH)
namespace charset_detail {

// Lanes whose top bit is set for the characters of c from First to Last:
// only the top bits count. A character lies in the range when its distance
// from First, taken unsigned, is at most the range's width.
template <uint8_t First, uint8_t Last> inline __m128i within(__m128i c) {
    if constexpr (First == 0x80 && Last == 0xFF) {
        return c; // the top bit is the test
    } else {
        __m128i d = _mm_sub_epi8(c, _mm_set1_epi8(static_cast<char>(First)));
        return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(Last - First))), d);
    }
}

// The same for the characters of c that belong to Set, as it was made.
template <const CharSet& Set> inline __m128i members(__m128i c) {
    return [&]<size_t... S, size_t... R>(std::index_sequence<S...>, std::index_sequence<R...>) {
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(c, _mm_set1_epi8(static_cast<char>(Set.singles[S]))))), ...);
        ((hit = _mm_or_si128(hit, within<Set.ranges[R].first, Set.ranges[R].second>(c))), ...);
        return hit;
    }
    (std::make_index_sequence<Set.singleCount>{}, std::make_index_sequence<Set.rangeCount>{});
}

} // namespace charset_detail

// The members of Set among the sixteen characters at p, a bit each.
template <const CharSet& Set> [[gnu::always_inline]] inline unsigned found16(const char* p) {
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned found = static_cast<unsigned>(_mm_movemask_epi8(charset_detail::members<Set>(c)));
    return Set.complement ? found ^ 0xFFFFu : found;
}
#endif

// How far a search may read: fifteen bytes past the end of the range (a
// buffer with room behind its text, such as the line buffer), or only the
// range itself.
enum class Reads { Padded, Exact };

// The first character of [p, end) that belongs to Set, or end. Sixteen
// characters at a time where SSE2 is there; a character at or past end is
// never taken.
template <const CharSet& Set, Reads R = Reads::Padded>
[[gnu::always_inline]] inline const char* scanUntil(const char* p, const char* end) {
    static_assert(!Set.tooWide, "the search holds up to eight characters and four ranges");
#if defined(V6809_SSE2_SEARCH)
    for (; R == Reads::Padded ? p < end : end - p >= 16; p += 16) {
        unsigned found = found16<Set>(p);
        // The end counts as a find: the search stops there.
        if (size_t left = static_cast<size_t>(end - p); R == Reads::Padded && left < 16) found |= 1u << left;
        if (found != 0) return p + std::countr_zero(found);
    }
    if constexpr (R == Reads::Padded) return p;
#endif
    while (p < end && !Set.has(*p)) ++p;
    return p;
}

// The first character from p on that belongs to Set, where the caller knows
// that one does (a sentinel ends the text) and that the fifteen bytes behind
// it may be read.
template <const CharSet& Set> [[gnu::always_inline]] inline const char* scanTo(const char* p) {
    static_assert(!Set.tooWide, "the search holds up to eight characters and four ranges");
#if defined(V6809_SSE2_SEARCH)
    for (;; p += 16)
        if (unsigned found = found16<Set>(p); found != 0) return p + std::countr_zero(found);
#else
    while (!Set.has(*p)) ++p;
    return p;
#endif
}

} // namespace v6809
