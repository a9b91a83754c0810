#pragma once
// Sets of characters, and the one search over them (with its count of
// members, for the disk listing's columns). The search is the only code that
// uses the processor's vector instructions: every scan for the end of a word,
// a field, a term or a line goes through it. A build with V6809_NO_SIMD (or
// for a processor without SSE2) searches a character at a time with the same
// sets.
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

// A set of byte values made at compile time from characters, ranges, unions
// and complements. It holds the membership of every byte value, for the test
// of one character, and the runs of values that the search compares sixteen
// characters at once with: the members' runs, or the other values' runs and
// `complement`, whichever the search does with fewer steps.
struct CharSet {
    static constexpr size_t kMaxSingles = 8;
    static constexpr size_t kMaxRanges = 4;

    // A value; with `bit`, also the value without that bit (a line feed and
    // the end mark 1A, ":" and ";"), which the search finds with the bit set.
    struct Single {
        uint8_t value = 0, bit = 0;
    };
    // A range of values; `folded`: also the values 0x20 below it (letters of
    // either case), which the search finds with bit 5 set.
    struct Range {
        uint8_t first = 0, last = 0;
        bool folded = false;
    };

    std::array<bool, 256> member{};
    std::array<Single, kMaxSingles> singles{};
    size_t singleCount = 0;
    std::array<Range, kMaxRanges> ranges{};
    size_t rangeCount = 0;
    bool complement = false;
    // More runs than the search holds either way: the set may be tested, not
    // searched for.
    bool tooWide = false;

    constexpr bool has(char c) const { return member[static_cast<uint8_t>(c)]; }

    // The characters of `chars`; a NUL is written as "\0" within the view.
    static constexpr CharSet of(std::string_view chars) {
        CharSet s;
        for (char c : chars) s.member[static_cast<uint8_t>(c)] = true;
        s.describe();
        return s;
    }
    static constexpr CharSet range(char first, char last) {
        CharSet s;
        for (unsigned b = static_cast<uint8_t>(first); b <= static_cast<uint8_t>(last); ++b)
            s.member[b] = true;
        s.describe();
        return s;
    }
    // The values whose character `isMember` accepts.
    template <typename F> static constexpr CharSet where(F isMember) {
        CharSet s;
        for (size_t b = 0; b < 256; ++b) s.member[b] = isMember(static_cast<char>(b));
        s.describe();
        return s;
    }
    constexpr CharSet operator|(const CharSet& other) const {
        CharSet s;
        for (size_t b = 0; b < 256; ++b) s.member[b] = member[b] || other.member[b];
        s.describe();
        return s;
    }
    constexpr CharSet operator~() const {
        CharSet s;
        for (size_t b = 0; b < 256; ++b) s.member[b] = !member[b];
        s.describe();
        return s;
    }

private:
    // The runs of values whose membership is `value`: runs of one or two
    // values as characters, longer ones as ranges (runs of two too where the
    // characters would not fit); two characters that differ in one bit taken
    // as one, and a range with bit 5 clear throughout folded into the same
    // range with bit 5 set. A character costs the search about half of what a
    // range does.
    struct Runs {
        std::array<Single, 256> singles{};
        size_t singleCount = 0;
        std::array<Range, 256> ranges{};
        size_t rangeCount = 0;
        constexpr size_t cost() const { return singleCount + 2 * rangeCount; }
        constexpr bool fits() const { return singleCount <= kMaxSingles && rangeCount <= kMaxRanges; }
    };
    constexpr Runs runs(bool value, size_t pairsAsRanges) const {
        Runs r;
        size_t pairs = 0;
        for (size_t b = 0; b < 256;) {
            if (member[b] != value) {
                ++b;
                continue;
            }
            size_t last = b;
            while (last + 1 < 256 && member[last + 1] == value) ++last;
            size_t length = last - b + 1;
            if (length > 2 || (length == 2 && pairs++ < pairsAsRanges)) {
                r.ranges[r.rangeCount++] = {static_cast<uint8_t>(b), static_cast<uint8_t>(last), false};
            } else {
                for (size_t v = b; v <= last; ++v) r.singles[r.singleCount++] = {static_cast<uint8_t>(v), 0};
            }
            b = last + 1;
        }
        for (size_t i = 0; i < r.singleCount; ++i) {
            Single& one = r.singles[i];
            for (size_t k = i + 1; one.bit == 0 && k < r.singleCount; ++k) {
                unsigned bit = one.value ^ r.singles[k].value;
                if (r.singles[k].bit != 0 || (bit & (bit - 1)) != 0) continue;
                one = {static_cast<uint8_t>(one.value | bit), static_cast<uint8_t>(bit)};
                r.singles[k] = r.singles[--r.singleCount];
            }
        }
        for (size_t i = 0; i < r.rangeCount; ++i) {
            Range& low = r.ranges[i];
            bool foldable = (low.first & 0x20) == 0 && (low.first & ~0x1F) == (low.last & ~0x1F);
            for (size_t k = 0; foldable && k < r.rangeCount; ++k) {
                const Range& high = r.ranges[k];
                if (high.folded || high.first != (low.first | 0x20) || high.last != (low.last | 0x20))
                    continue;
                low = {high.first, high.last, true};
                r.ranges[k] = r.ranges[--r.rangeCount];
                break;
            }
        }
        return r;
    }
    constexpr void describe() {
        bool found = false;
        Runs best;
        for (bool value : {true, false})
            for (size_t pairs = 0; pairs <= kMaxRanges; ++pairs) {
                Runs r = runs(value, pairs);
                if (r.fits() && (!found || r.cost() < best.cost())) {
                    found = true;
                    best = r;
                    complement = !value;
                }
            }
        tooWide = !found;
        if (!found) return;
        singleCount = best.singleCount;
        for (size_t i = 0; i < singleCount; ++i) singles[i] = best.singles[i];
        rangeCount = best.rangeCount;
        for (size_t i = 0; i < rangeCount; ++i) ranges[i] = best.ranges[i];
    }
};

#if defined(V6809_SSE2_SEARCH)
namespace charset_detail {

// Lanes whose top bit is set for the characters of c from First to Last:
// only the top bits count. A character lies in the range when its distance
// from First, taken unsigned, is at most the range's width.
template <uint8_t First, uint8_t Last, bool Folded> inline __m128i within(__m128i c) {
    if constexpr (Folded) {
        return within<First, Last, false>(_mm_or_si128(c, _mm_set1_epi8(0x20)));
    } else if constexpr (First == 0x80 && Last == 0xFF) {
        return c; // the top bit is the test
    } else {
        __m128i d = _mm_sub_epi8(c, _mm_set1_epi8(static_cast<char>(First)));
        return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(Last - First))), d);
    }
}

// The same for the characters of c that are Value, or Value without Bit.
template <uint8_t Value, uint8_t Bit> inline __m128i equal(__m128i c) {
    if constexpr (Bit != 0) c = _mm_or_si128(c, _mm_set1_epi8(static_cast<char>(Bit)));
    return _mm_cmpeq_epi8(c, _mm_set1_epi8(static_cast<char>(Value)));
}

// The same for the characters of c that belong to Set, as it was made.
template <const CharSet& Set> inline __m128i members(__m128i c) {
    return [&]<size_t... S, size_t... R>(std::index_sequence<S...>, std::index_sequence<R...>) {
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, equal<Set.singles[S].value, Set.singles[S].bit>(c))), ...);
        ((hit = _mm_or_si128(hit, within<Set.ranges[R].first, Set.ranges[R].last, Set.ranges[R].folded>(c))),
         ...);
        return hit;
    }
    (std::make_index_sequence<Set.singleCount>{}, std::make_index_sequence<Set.rangeCount>{});
}

// Lanes of all ones for the characters of the sixteen at p that belong to
// Set, all zeros for the others.
template <const CharSet& Set> [[gnu::always_inline]] inline __m128i memberLanes(const char* p) {
    __m128i top = members<Set>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    return Set.complement ? _mm_cmpgt_epi8(top, _mm_set1_epi8(-1)) : _mm_cmplt_epi8(top, _mm_setzero_si128());
}

} // namespace charset_detail

// The members of Set among the sixteen characters at p, a bit each.
template <const CharSet& Set> [[gnu::always_inline]] inline unsigned found16(const char* p) {
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned found = static_cast<unsigned>(_mm_movemask_epi8(charset_detail::members<Set>(c)));
    return Set.complement ? found ^ 0xFFFFu : found;
}
#endif

// The members of Set among the sixteen characters at p, a bit each (the
// first character's the lowest), for a caller that walks through every
// member of a text; the sixteen may all be read.
template <const CharSet& Set> [[gnu::always_inline]] inline unsigned members16(const char* p) {
#if defined(V6809_SSE2_SEARCH)
    return found16<Set>(p);
#else
    unsigned found = 0;
    for (unsigned i = 0; i < 16; ++i)
        if (Set.has(p[i])) found |= 1u << i;
    return found;
#endif
}

// How many characters of [p, end) belong to each of Sets, in one pass; the
// fifteen bytes behind end may be read. Sixteen characters a step where SSE2
// is there.
template <const CharSet&... Sets>
[[gnu::always_inline]] inline std::array<size_t, sizeof...(Sets)> countIn(const char* p, const char* end) {
    static_assert(((!Sets.tooWide) && ...), "the search holds up to eight characters and four ranges of them");
    std::array<size_t, sizeof...(Sets)> total{};
#if defined(V6809_SSE2_SEARCH)
    // Each byte lane counts the members that pass it, one a step; the lanes
    // are added up before they could overflow, every 255 steps and at the end.
    const __m128i zero = _mm_setzero_si128();
    __m128i lanes[sizeof...(Sets)];
    for (__m128i& l : lanes) l = zero;
    auto step = [&](const char* at, __m128i keep) {
        size_t k = 0;
        ((lanes[k] = _mm_sub_epi8(lanes[k], _mm_and_si128(charset_detail::memberLanes<Sets>(at), keep)), ++k),
         ...);
    };
    auto addUp = [&] {
        for (size_t k = 0; k < sizeof...(Sets); ++k) {
            __m128i sums = _mm_sad_epu8(lanes[k], zero);
            total[k] += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
            lanes[k] = zero;
        }
    };
    int steps = 0;
    for (; end - p >= 16; p += 16) {
        step(p, _mm_set1_epi8(-1));
        if (++steps == 255) {
            addUp();
            steps = 0;
        }
    }
    if (p < end) { // the lanes before end
        const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        step(p, _mm_cmplt_epi8(lane, _mm_set1_epi8(static_cast<char>(end - p))));
    }
    addUp();
#else
    for (; p < end; ++p) {
        size_t k = 0;
        ((total[k++] += Sets.has(*p) ? 1 : 0), ...);
    }
#endif
    return total;
}

// How far a search may read: fifteen bytes past the end of the range (a
// buffer with room behind its text, such as the line buffer), or only the
// range itself.
enum class Reads { Padded, Exact };

// The first character of [p, end) that belongs to Set, or end. Sixteen
// characters at a time where SSE2 is there; a character at or past end is
// never taken.
template <const CharSet& Set, Reads R = Reads::Padded>
[[gnu::always_inline]] inline const char* scanUntil(const char* p, const char* end) {
    static_assert(!Set.tooWide, "the search holds up to eight characters and four ranges of them");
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
    static_assert(!Set.tooWide, "the search holds up to eight characters and four ranges of them");
#if defined(V6809_SSE2_SEARCH)
    for (;; p += 16)
        if (unsigned found = found16<Set>(p); found != 0) return p + std::countr_zero(found);
#else
    while (!Set.has(*p)) ++p;
    return p;
#endif
}

} // namespace v6809
