#include "link/Link.h"

namespace v6809::link {

Wide signedValue(const Value80& value) {
    Value80::Wide bits = value.bits & Value80::kMask;
    Wide v = static_cast<Wide>(bits);
    if (bits >> 79) v -= static_cast<Wide>(Value80::kMask) + 1;
    return v;
}

std::string formatAddress(Wide value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    bool negative = value < 0;
    unsigned __int128 magnitude =
        negative ? static_cast<unsigned __int128>(-(value + 1)) + 1 : static_cast<unsigned __int128>(value);
    std::string text;
    do {
        text.insert(text.begin(), kDigits[static_cast<unsigned>(magnitude & 0xF)]);
        magnitude >>= 4;
    } while (magnitude != 0);
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    return std::string(negative ? "-$" : "$").append(text);
}

std::string formatOffset(uint32_t offset) {
    // The reader's own form, "offset 000231: ", without its frame.
    return objfile::formatReadError({offset, ""}).substr(7, 6);
}

std::string formatPage(uint8_t page) { return formatAddress(page).replace(1, 2, ""); }

} // namespace v6809::link
