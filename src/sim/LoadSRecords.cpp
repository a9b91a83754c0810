#include "sim/LoadFormats.h"

#include <array>

namespace v6809::sim {

namespace {

enum class Role { Header, Data, Count, Start };

struct SRecordType {
    char digit;
    uint8_t addressBytes;
    Role role;
};

constexpr SRecordType kTypes[] = {
    // type, address bytes, what the record does
    {'0', 2, Role::Header}, // its text is not needed
    {'1', 2, Role::Data},   {'2', 3, Role::Data},  {'3', 4, Role::Data},
    {'5', 2, Role::Count},  {'6', 3, Role::Count}, // the number of data records before it
    {'7', 4, Role::Start},  {'8', 3, Role::Start}, {'9', 2, Role::Start},
};

constexpr bool typesUnique() {
    for (const auto& a : kTypes)
        for (const auto& b : kTypes)
            if (&a != &b && a.digit == b.digit) return false;
    return true;
}
static_assert(typesUnique(), "an S-record type appears twice");

const SRecordType* findType(char digit) {
    for (const SRecordType& t : kTypes)
        if (t.digit == digit) return &t;
    return nullptr;
}

} // namespace

bool decodeSRecords(std::span<const uint8_t> bytes, LoadedImage& image, LoadFault& fault) {
    TextLines lines(bytes);
    std::string_view line;
    std::array<uint8_t, 256> record{}; // after the count byte: address, data, checksum
    uint32_t dataRecords = 0;
    uint32_t endLine = 0;
    while (lines.next(line)) {
        if (isBlankLine(line)) continue;
        RecordDigits digits(line, lines.number(), fault);
        if (endLine != 0)
            return digits.failLine("a record after the end record on line " + std::to_string(endLine));
        if (line[0] != 'S') return digits.fail(0, "an S-record begins with S, not " + describeChar(line[0]));
        if (line.size() < 2) return digits.fail(1, "the line ends after its S");
        const SRecordType* type = findType(line[1]);
        if (type == nullptr)
            return digits.fail(1, line[1] >= '0' && line[1] <= '9'
                                      ? std::string("S") + line[1] + " is not a record type"
                                      : "an S-record's type is a digit");
        const std::string name = std::string("S") + type->digit;
        uint8_t count = 0;
        if (!digits.byte(2, count)) return false;
        if (count < type->addressBytes + 1)
            return digits.fail(2, "the count " + hexByte(count) + " is too small for an " + name +
                                      " record, which has at least " +
                                      std::to_string(type->addressBytes + 1) + " bytes after it");
        if (!digits.rest(4, count, count, record.data())) return false;

        unsigned sum = count;
        for (size_t i = 0; i + 1 < count; ++i) sum += record[i];
        const auto wanted = static_cast<uint8_t>(~sum);
        if (record[count - 1] != wanted)
            return digits.failLine("the checksum is " + hexByte(record[count - 1]) +
                                   ", the record's bytes give " + hexByte(wanted));

        uint32_t address = 0;
        for (size_t i = 0; i < type->addressBytes; ++i) address = address << 8 | record[i];
        const uint8_t* data = record.data() + type->addressBytes;
        const size_t length = count - type->addressBytes - 1u;
        if (type->role != Role::Header && type->role != Role::Data && length != 0)
            return digits.failLine("an " + name + " record holds no data, this one " +
                                   std::to_string(length) + (length == 1 ? " byte" : " bytes"));
        switch (type->role) {
        case Role::Header: break;
        case Role::Data: {
            if (address > 0xFFFF)
                return digits.failLine("the address " + hexAddress(address) + " lies above $FFFF");
            uint32_t at = 0;
            if (!placeBytes(image, address, data, length, at))
                return digits.failLine(at > 0xFFFF ? "the " + std::to_string(length) + " bytes at " +
                                                         hexAddress(address) + " run past $FFFF"
                                                   : hexAddress(at) + " is loaded twice");
            ++dataRecords;
            break;
        }
        case Role::Count:
            if (address != dataRecords)
                return digits.failLine(name + " counts " + std::to_string(address) +
                                       " data records, the file has " + std::to_string(dataRecords) +
                                       " before it");
            break;
        case Role::Start:
            if (address > 0xFFFF)
                return digits.failLine("the start address " + hexAddress(address) + " lies above $FFFF");
            // v6809link writes S9 0000 for a program without a start address.
            if (address != 0) image.start = static_cast<uint16_t>(address);
            endLine = lines.number();
            break;
        }
    }
    if (endLine == 0) {
        fault = {LoadFault::Where::AfterLine, lines.number(), 0,
                 "the file ends without an end record (S7, S8 or S9)"};
        return false;
    }
    return true;
}

} // namespace v6809::sim
