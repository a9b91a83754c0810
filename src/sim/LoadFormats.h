#pragma once
// The decoders of the image formats. Each fills the image of one file and
// stops at its first fault, which names the offset or the line.
#include "sim/LoadText.h"
#include "sim/Loaders.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace v6809 {
class Platform;
}

namespace v6809::sim {

// Reads a whole file of at most kMaxImageFileSize bytes; false with a message
// that names the file.
bool readWholeFile(Platform& platform, const std::string& path, std::vector<uint8_t>& bytes,
                   std::string& error);

struct LoadFault {
    enum class Where { Offset, Line, AfterLine };
    Where where = Where::Offset;
    uint32_t at = 0;     // the offset, or the line (from 1)
    uint32_t column = 0; // of a line, from 1; 0 when the whole line is meant
    std::string message;
};

// "offset 00022D: ...", "line 3: ...", "line 3, column 9: ...", "after line 7: ...".
std::string formatLoadFault(const LoadFault& fault);

bool decodeSRecords(std::span<const uint8_t> bytes, LoadedImage& image, LoadFault& fault);
bool decodeIntelHex(std::span<const uint8_t> bytes, LoadedImage& image, LoadFault& fault);
bool decodeDecb(std::span<const uint8_t> bytes, LoadedImage& image, LoadFault& fault);
bool decodeRaw(std::span<const uint8_t> bytes, uint16_t address, LoadedImage& image, LoadFault& fault);

// Puts n bytes at `address` when none of them is loaded yet and they end by
// $FFFF; otherwise places nothing and gives the first address at fault.
bool placeBytes(LoadedImage& image, uint32_t address, const uint8_t* data, size_t n, uint32_t& fault);

// "$1234", "$012345": an address, at least four hexadecimal digits.
std::string hexAddress(uint32_t address);
// "00022D": a position in a file.
std::string hexOffset(size_t offset);
// "$0F": a byte.
std::string hexByte(uint8_t value);

// Reads the bytes of a record line, two hexadecimal digits each; its faults
// name the line and the column.
class RecordDigits {
public:
    RecordDigits(std::string_view line, uint32_t number, LoadFault& fault)
        : line_(line), number_(number), fault_(fault) {}
    // One byte at index `from` of the line.
    bool byte(size_t from, uint8_t& out);
    // `bytes` bytes from index `from` to the end of the line, which must hold
    // exactly that many; `count` is the record's count byte, for the message.
    bool rest(size_t from, uint8_t count, size_t bytes, uint8_t* out);
    bool fail(size_t index, std::string message);
    bool failLine(std::string message);

private:
    std::string_view line_;
    uint32_t number_;
    LoadFault& fault_;
};

} // namespace v6809::sim
