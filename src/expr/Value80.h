#pragma once
// Every value of the assembler is an 80-bit two's-complement integer, stored
// little-endian in 10 bytes wherever it reaches a record or the object file.
#include <cstdint>

namespace v6809 {

struct Value80 {
    using Wide = unsigned __int128;
    static constexpr Wide kMask = (static_cast<Wide>(1) << 80) - 1;

    Wide bits = 0; // always below 2^80

    constexpr Value80() = default;
    static constexpr Value80 fromWide(Wide w) {
        Value80 v;
        v.bits = w & kMask;
        return v;
    }
    static constexpr Value80 fromSigned(int64_t n) {
        return fromWide(static_cast<Wide>(static_cast<__int128>(n)));
    }
    static constexpr Value80 allOnes() { return fromWide(kMask); }

    constexpr uint8_t byte(int i) const { return static_cast<uint8_t>(bits >> (8 * i)); }
    constexpr void setByte(int i, uint8_t b) {
        bits &= ~(static_cast<Wide>(0xFF) << (8 * i));
        bits |= static_cast<Wide>(b) << (8 * i);
    }
    constexpr uint16_t low16() const { return static_cast<uint16_t>(bits); }
    constexpr uint32_t low32() const { return static_cast<uint32_t>(bits); }
    constexpr bool negative() const { return (bits >> 79) & 1; }
    constexpr bool isZero() const { return bits == 0; }

    void load(const uint8_t* p) {
        bits = 0;
        for (int i = 9; i >= 0; --i) bits = (bits << 8) | p[i];
    }
    void store(uint8_t* p) const {
        for (int i = 0; i < 10; ++i) p[i] = byte(i);
    }

    friend constexpr bool operator==(const Value80& a, const Value80& b) { return a.bits == b.bits; }
};

// Adds a signed count to a little-endian value of byteCount bytes, carrying
// byte by byte; a carry out of the last byte is lost.
constexpr void addToValue(Value80& value, int32_t addend, int byteCount = 10) {
    // The same as adding modulo 2^(8 * byteCount) and keeping the bytes above.
    if (addend == 0 || byteCount <= 0) return;
    Value80::Wide change = static_cast<Value80::Wide>(static_cast<__int128>(addend));
    if (byteCount >= 10) {
        value.bits = (value.bits + change) & Value80::kMask; // no bytes above to keep
        return;
    }
    Value80::Wide low = (static_cast<Value80::Wide>(1) << (8 * byteCount)) - 1;
    Value80::Wide sum = value.bits + change;
    value.bits = (value.bits & ~low) | (sum & low);
}

// addToValue(value, count) for a count that is never negative, such as a
// line's code count: the same result, with no sign to extend. Done on the two
// 64-bit halves, which GCC otherwise moves through the stack.
constexpr void addCount(Value80& value, uint32_t count) {
    static_assert(Value80::kMask == (static_cast<Value80::Wide>(1) << 80) - 1);
    uint64_t low = static_cast<uint64_t>(value.bits);
    uint64_t sum = low + count;
    // Without a carry out of the low half, the high half stays as it is.
    if (sum >= low) [[likely]] {
        value.bits = (value.bits >> 64) << 64 | sum;
        return;
    }
    uint64_t high = (static_cast<uint64_t>(value.bits >> 64) + 1) & 0xFFFF; // bits 64 to 79
    value.bits = static_cast<Value80::Wide>(high) << 64 | sum;
}

} // namespace v6809
