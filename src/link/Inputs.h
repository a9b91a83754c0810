#pragma once
// Reading the object files and checking their record streams before
// anything is placed, so that later steps can rely on every index and field.
#include "link/Link.h"

namespace v6809 {
class Platform;
}

namespace v6809::link {

// Object files larger than this are refused before they are decoded.
constexpr size_t kMaxInputSize = size_t{16} << 20;

// Reads and decodes every input of the options; the first input's header
// gives the record size and fill character.
void loadInputs(Platform& platform, Link& link);
// Decodes one object file already read, as loadInputs does each input.
void addInput(Link& link, const std::string& path, const std::vector<uint8_t>& bytes);

// Joins the inputs' sections by name into parts, checks that every record
// refers to what the file holds, and measures what each part covers.
void scanInputs(Link& link);

// The name of a NUL-padded name field.
std::string nameOf(const std::array<uint8_t, 32>& field);

} // namespace v6809::link
