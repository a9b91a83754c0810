#pragma once
// Text taken apart into lines, for the text image formats, the JSON lines
// and the symbol files.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace v6809::sim {

// The lines of a text, each without its LF or CR LF; a CR elsewhere stays in
// the line, where it is a character like any other.
class TextLines {
public:
    explicit TextLines(std::string_view text) : text_(text) {}
    explicit TextLines(std::span<const uint8_t> bytes)
        : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}
    // The next line; false at the end of the text.
    bool next(std::string_view& line);
    // The number of the line last returned, from 1.
    uint32_t number() const { return number_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    uint32_t number_ = 0;
};

// A character as a message shows it: 'G', a blank, or $07 for what does not print.
std::string describeChar(char c);

// Nothing but blanks and tabs.
bool isBlankLine(std::string_view line);

} // namespace v6809::sim
