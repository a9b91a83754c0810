#pragma once
// The indexed postbyte of the 6809: every documented form with its bit
// pattern, offset bytes and the cycles it adds to the base count of the
// instruction, and the form of each of the 256 postbytes.
#include <array>
#include <cstddef>
#include <cstdint>

namespace v6809::isa {

enum class IndexKind : uint8_t {
    Offset5,          // n,R with n from -16 to 15 in the postbyte
    NoOffset,         // ,R
    Offset8,          // n,R, one offset byte
    Offset16,         // n,R, two offset bytes
    AccumulatorA,     // A,R
    AccumulatorB,     // B,R
    AccumulatorD,     // D,R
    Increment1,       // ,R+
    Increment2,       // ,R++
    Decrement1,       // ,-R
    Decrement2,       // ,--R
    Pcr8,             // n,PCR, one offset byte
    Pcr16,            // n,PCR, two offset bytes
    ExtendedIndirect, // [n]
};

struct IndexedForm {
    uint8_t pattern; // the postbyte of the form with X as its register
    uint8_t mask;    // the bits that must equal the pattern
    IndexKind kind;
    bool indirect;
    uint8_t offsetBytes; // after the postbyte, high first
    uint8_t extraCycles; // on top of the instruction's base count
    bool registerField;  // bits 5-6 select X, Y, U or S; otherwise they do not matter or must be 0
};

// clang-format off
// The forms of the datasheet's indexed addressing table. A PC-relative
// postbyte ignores bits 5-6; extended indirect is 9F alone.
// pattern mask  kind                         indirect bytes cycles register
inline constexpr auto kIndexedForms = std::to_array<IndexedForm>({
    {0x00, 0x80, IndexKind::Offset5,          false, 0, 1, true},
    {0x80, 0x9F, IndexKind::Increment1,       false, 0, 2, true},
    {0x81, 0x9F, IndexKind::Increment2,       false, 0, 3, true},
    {0x82, 0x9F, IndexKind::Decrement1,       false, 0, 2, true},
    {0x83, 0x9F, IndexKind::Decrement2,       false, 0, 3, true},
    {0x84, 0x9F, IndexKind::NoOffset,         false, 0, 0, true},
    {0x85, 0x9F, IndexKind::AccumulatorB,     false, 0, 1, true},
    {0x86, 0x9F, IndexKind::AccumulatorA,     false, 0, 1, true},
    {0x88, 0x9F, IndexKind::Offset8,          false, 1, 1, true},
    {0x89, 0x9F, IndexKind::Offset16,         false, 2, 4, true},
    {0x8B, 0x9F, IndexKind::AccumulatorD,     false, 0, 4, true},
    {0x8C, 0x9F, IndexKind::Pcr8,             false, 1, 1, false},
    {0x8D, 0x9F, IndexKind::Pcr16,            false, 2, 5, false},
    {0x91, 0x9F, IndexKind::Increment2,       true,  0, 6, true},
    {0x93, 0x9F, IndexKind::Decrement2,       true,  0, 6, true},
    {0x94, 0x9F, IndexKind::NoOffset,         true,  0, 3, true},
    {0x95, 0x9F, IndexKind::AccumulatorB,     true,  0, 4, true},
    {0x96, 0x9F, IndexKind::AccumulatorA,     true,  0, 4, true},
    {0x98, 0x9F, IndexKind::Offset8,          true,  1, 4, true},
    {0x99, 0x9F, IndexKind::Offset16,         true,  2, 7, true},
    {0x9B, 0x9F, IndexKind::AccumulatorD,     true,  0, 7, true},
    {0x9C, 0x9F, IndexKind::Pcr8,             true,  1, 4, false},
    {0x9D, 0x9F, IndexKind::Pcr16,            true,  2, 8, false},
    {0x9F, 0xFF, IndexKind::ExtendedIndirect, true,  2, 5, false},
});
// clang-format on

inline constexpr uint8_t kNoForm = 0xFF;

// For each postbyte the index of its form in kIndexedForms, or kNoForm.
inline constexpr std::array<uint8_t, 256> kPostbyteForm = [] {
    std::array<uint8_t, 256> form{};
    form.fill(kNoForm);
    for (size_t p = 0; p < form.size(); ++p)
        for (size_t f = 0; f < kIndexedForms.size(); ++f)
            if ((p & kIndexedForms[f].mask) == kIndexedForms[f].pattern) form[p] = static_cast<uint8_t>(f);
    return form;
}();

// The form of a postbyte, or nullptr for one the datasheet does not define.
// (Constant expressions test kPostbyteForm instead: GCC's -fsanitize=null
// makes a comparison of such a pointer no constant.)
constexpr const IndexedForm* indexedForm(uint8_t postbyte) {
    uint8_t f = kPostbyteForm[postbyte];
    return f == kNoForm ? nullptr : &kIndexedForms[f];
}

// The index register a postbyte names: 0 X, 1 Y, 2 U, 3 S.
constexpr unsigned indexRegister(uint8_t postbyte) { return (postbyte >> 5) & 3u; }

// The offset of a 5-bit form, -16 to 15.
constexpr int offset5(uint8_t postbyte) { return (postbyte & 0x0F) - (postbyte & 0x10); }

// The cycles a postbyte adds to its instruction; 0 for an undefined one.
inline constexpr std::array<uint8_t, 256> kPostbyteCycles = [] {
    std::array<uint8_t, 256> cycles{};
    for (size_t p = 0; p < cycles.size(); ++p)
        if (kPostbyteForm[p] != kNoForm) cycles[p] = kIndexedForms[kPostbyteForm[p]].extraCycles;
    return cycles;
}();

} // namespace v6809::isa
