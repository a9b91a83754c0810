#include "sim/LoadFormats.h"

#include <array>

namespace v6809::sim {

namespace {

enum class Role { Data, End, SegmentBase, SegmentStart, LinearBase, LinearStart };

struct HexRecordType {
    uint8_t type;
    int dataBytes; // -1: any number
    Role role;
};

constexpr HexRecordType kTypes[] = {
    // type, data bytes, what the record does
    {0x00, -1, Role::Data},        {0x01, 0, Role::End}, {0x02, 2, Role::SegmentBase}, // base = segment * 16
    {0x03, 4, Role::SegmentStart},                                                     // start = CS * 16 + IP
    {0x04, 2, Role::LinearBase},                                                       // base = upper 16 bits
    {0x05, 4, Role::LinearStart},                                                      // start = 32 bits
};

constexpr bool typesInOrder() {
    for (size_t i = 0; i < std::size(kTypes); ++i)
        if (kTypes[i].type != i) return false;
    return true;
}
static_assert(typesInOrder(), "the record types are indexed by their number");

} // namespace

bool decodeIntelHex(std::span<const uint8_t> bytes, LoadedImage& image, LoadFault& fault) {
    TextLines lines(bytes);
    std::string_view line;
    std::array<uint8_t, 259> record{}; // after the count byte: offset, type, data, checksum
    uint32_t base = 0;
    uint32_t endLine = 0;
    uint32_t startLine = 0;
    while (lines.next(line)) {
        if (isBlankLine(line)) continue;
        RecordDigits digits(line, lines.number(), fault);
        if (endLine != 0)
            return digits.failLine("a record after the end record on line " + std::to_string(endLine));
        if (line[0] != ':')
            return digits.fail(0, "an Intel HEX record begins with ':', not " + describeChar(line[0]));
        uint8_t count = 0;
        if (!digits.byte(1, count)) return false;
        if (!digits.rest(3, count, count + 4u, record.data())) return false;

        unsigned sum = count;
        for (size_t i = 0; i < count + 3u; ++i) sum += record[i];
        const auto wanted = static_cast<uint8_t>(-sum);
        const uint8_t checksum = record[count + 3u];
        if (checksum != wanted)
            return digits.failLine("the checksum is " + hexByte(checksum) + ", the record's bytes need " +
                                   hexByte(wanted));

        const uint32_t offset = uint32_t{record[0]} << 8 | record[1];
        const uint8_t typeNumber = record[2];
        const uint8_t* data = record.data() + 3;
        if (typeNumber >= std::size(kTypes))
            return digits.failLine("record type " + hexByte(typeNumber) + " is not known (00 to 05)");
        const HexRecordType& type = kTypes[typeNumber];
        if (type.dataBytes >= 0 && count != type.dataBytes)
            return digits.failLine("a type " + hexByte(typeNumber).substr(1) + " record holds " +
                                   std::to_string(type.dataBytes) + " data bytes, this one " +
                                   std::to_string(count));
        const uint32_t word = count >= 2 ? uint32_t{data[0]} << 8 | data[1] : 0;
        const uint32_t low = count >= 4 ? uint32_t{data[2]} << 8 | data[3] : 0;
        switch (type.role) {
        case Role::Data: {
            const uint32_t address = base + offset;
            if (address > 0xFFFF)
                return digits.failLine("the address " + hexAddress(address) + " lies above $FFFF");
            uint32_t at = 0;
            if (!placeBytes(image, address, data, count, at))
                return digits.failLine(at > 0xFFFF ? "the " + std::to_string(count) + " bytes at " +
                                                         hexAddress(address) + " run past $FFFF"
                                                   : hexAddress(at) + " is loaded twice");
            break;
        }
        case Role::End: endLine = lines.number(); break;
        case Role::SegmentBase: base = word << 4; break;
        case Role::LinearBase: base = word << 16; break;
        case Role::SegmentStart:
        case Role::LinearStart: {
            if (startLine != 0)
                return digits.failLine("a second start address; the first is on line " +
                                       std::to_string(startLine));
            const uint32_t start = type.role == Role::SegmentStart ? (word << 4) + low : word << 16 | low;
            if (start > 0xFFFF)
                return digits.failLine("the start address " + hexAddress(start) + " lies above $FFFF");
            image.start = static_cast<uint16_t>(start);
            startLine = lines.number();
            break;
        }
        }
    }
    if (endLine == 0) {
        fault = {LoadFault::Where::AfterLine, lines.number(), 0,
                 "the file ends without an end record (type 01)"};
        return false;
    }
    return true;
}

} // namespace v6809::sim
