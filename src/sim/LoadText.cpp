#include "sim/LoadText.h"
#include "sim/LoadFormats.h"

#include "object/ObjectReader.h"

#include <algorithm>

namespace v6809::sim {

namespace {

std::string hexDigits(uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string describeChar(char c) {
    const auto b = static_cast<uint8_t>(c);
    if (b == ' ') return "a blank";
    if (b > 0x20 && b < 0x7F) return std::string("'") + c + "'";
    return hexByte(b);
}

std::string hexAddress(uint32_t address) { return std::string("$").append(hexDigits(address, 4)); }
std::string hexByte(uint8_t value) { return std::string("$").append(hexDigits(value, 2)); }
std::string hexOffset(size_t offset) { return hexDigits(static_cast<uint32_t>(offset), 6); }

std::string formatLoadFault(const LoadFault& fault) {
    switch (fault.where) {
    case LoadFault::Where::Offset: return objfile::formatReadError({fault.at, fault.message});
    case LoadFault::Where::Line:
        return "line " + std::to_string(fault.at) +
               (fault.column == 0 ? "" : ", column " + std::to_string(fault.column)) + ": " + fault.message;
    case LoadFault::Where::AfterLine: return "after line " + std::to_string(fault.at) + ": " + fault.message;
    }
    return fault.message;
}

bool TextLines::next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    size_t next = end == std::string_view::npos ? text_.size() : end + 1;
    if (end == std::string_view::npos)
        end = text_.size();
    else if (end > pos_ && text_[end - 1] == '\r')
        --end;
    line = text_.substr(pos_, end - pos_);
    pos_ = next;
    ++number_;
    return true;
}

bool isBlankLine(std::string_view line) {
    for (char c : line)
        if (c != ' ' && c != '\t') return false;
    return true;
}

bool RecordDigits::fail(size_t index, std::string message) {
    fault_ = {LoadFault::Where::Line, number_, static_cast<uint32_t>(index + 1), std::move(message)};
    return false;
}

bool RecordDigits::failLine(std::string message) {
    fault_ = {LoadFault::Where::Line, number_, 0, std::move(message)};
    return false;
}

bool RecordDigits::byte(size_t from, uint8_t& out) {
    for (size_t i = from; i < from + 2; ++i) {
        if (i >= line_.size()) return fail(i, "the line ends inside a byte");
        if (hexValue(line_[i]) < 0) return fail(i, describeChar(line_[i]) + " is not a hexadecimal digit");
    }
    out = static_cast<uint8_t>(hexValue(line_[from]) << 4 | hexValue(line_[from + 1]));
    return true;
}

bool RecordDigits::rest(size_t from, uint8_t count, size_t bytes, uint8_t* out) {
    const size_t wanted = 2 * bytes;
    const size_t held = line_.size() - from;
    // A wrong digit is the likelier fault, so it is named before the length.
    for (size_t i = from; i < from + std::min(wanted, held); ++i)
        if (hexValue(line_[i]) < 0) return fail(i, describeChar(line_[i]) + " is not a hexadecimal digit");
    if (held != wanted)
        return failLine("the count " + hexByte(count) + " asks for " + std::to_string(wanted) +
                        " hexadecimal digits after it, but " + std::to_string(held) +
                        (held == 1 ? " character follows" : " characters follow"));
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(hexValue(line_[from + 2 * i]) << 4 | hexValue(line_[from + 2 * i + 1]));
    return true;
}

} // namespace v6809::sim
