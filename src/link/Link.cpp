#include "link/Link.h"

namespace v6809::link {

Wide signedValue(const Value80& value) {
    Value80::Wide bits = value.bits & Value80::kMask;
    Wide v = static_cast<Wide>(bits);
    if (bits >> 79) v -= static_cast<Wide>(Value80::kMask) + 1;
    return v;
}

namespace {

Wide distance(Wide value, const Part& part) {
    if (value < part.low) return part.low - value;
    if (value > part.high) return value - part.high;
    return 0;
}

} // namespace

Wide nearerValue(uint64_t field, int width, const Part& part) {
    const Wide value = static_cast<Wide>(field);
    const Wide span = Wide{1} << (8 * width);
    if (value < span / 2) return value;
    const Wide below = value - span;
    return distance(below, part) < distance(value, part) ? below : value;
}

namespace {

// Upper-case hexadecimal with at least `digits` digits.
std::string hexText(unsigned __int128 value, size_t digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[static_cast<unsigned>(value & 0xF)]);
        value >>= 4;
    } while (value != 0);
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    return text;
}

} // namespace

std::string formatAddress(Wide value) {
    bool negative = value < 0;
    unsigned __int128 magnitude =
        negative ? static_cast<unsigned __int128>(-(value + 1)) + 1 : static_cast<unsigned __int128>(value);
    return std::string(negative ? "-$" : "$").append(hexText(magnitude, 4));
}

std::string formatOffset(uint32_t offset) { return hexText(offset, 6); }

std::string formatByte(uint8_t value) { return hexText(value, 2); }

std::string formatPage(uint8_t page) { return std::string("$").append(formatByte(page)); }

} // namespace v6809::link
