#include "sim/LoadFormats.h"

namespace v6809::sim {

namespace {

constexpr uint8_t kDecbData = 0x00;
constexpr uint8_t kDecbEnd = 0xFF;
constexpr size_t kDecbHeader = 5; // kind, length or 0000, address or exec address

bool failAt(LoadFault& fault, size_t offset, std::string message) {
    fault = {LoadFault::Where::Offset, static_cast<uint32_t>(offset), 0, std::move(message)};
    return false;
}

} // namespace

bool decodeDecb(std::span<const uint8_t> bytes, LoadedImage& image, LoadFault& fault) {
    const size_t size = bytes.size();
    size_t pos = 0;
    for (;;) {
        if (pos == size)
            return failAt(fault, pos, "the file ends without the DECB end block (FF 00 00 exec)");
        const uint8_t kind = bytes[pos];
        if (kind != kDecbData && kind != kDecbEnd)
            return failAt(fault, pos,
                          "a DECB block begins with 00 (data) or FF (end), not " + hexByte(kind).substr(1));
        if (size - pos < kDecbHeader)
            return failAt(fault, pos,
                          std::string(kind == kDecbData ? "the DECB block header" : "the DECB end block") +
                              " (5 bytes) runs past the end of the file at " + hexOffset(size));
        const uint32_t length = uint32_t{bytes[pos + 1]} << 8 | bytes[pos + 2];
        const uint32_t address = uint32_t{bytes[pos + 3]} << 8 | bytes[pos + 4];
        if (kind == kDecbEnd) {
            if (length != 0)
                return failAt(fault, pos + 1,
                              "the DECB end block has " + hexAddress(length) + " where 0000 belongs");
            image.start = static_cast<uint16_t>(address);
            pos += kDecbHeader;
            if (pos != size)
                return failAt(fault, pos,
                              std::to_string(size - pos) +
                                  (size - pos == 1 ? " byte follows" : " bytes follow") +
                                  " the DECB end block");
            return true;
        }
        if (length > size - pos - kDecbHeader)
            return failAt(fault, pos,
                          "the DECB block of " + std::to_string(length) + " bytes at " + hexAddress(address) +
                              " runs past the end of the file");
        uint32_t at = 0;
        if (!placeBytes(image, address, bytes.data() + pos + kDecbHeader, length, at))
            return at > 0xFFFF ? failAt(fault, pos,
                                        "the DECB block of " + std::to_string(length) + " bytes at " +
                                            hexAddress(address) + " runs past $FFFF")
                               : failAt(fault, pos + kDecbHeader + (at - address),
                                        hexAddress(at) + " is loaded twice");
        pos += kDecbHeader + length;
    }
}

bool decodeRaw(std::span<const uint8_t> bytes, uint16_t address, LoadedImage& image, LoadFault& fault) {
    uint32_t at = 0;
    if (!placeBytes(image, address, bytes.data(), bytes.size(), at))
        return failAt(fault, 0x10000 - size_t{address},
                      "the raw image of " + std::to_string(bytes.size()) + " bytes loaded at " +
                          hexAddress(address) + " runs past $FFFF");
    return true;
}

} // namespace v6809::sim
