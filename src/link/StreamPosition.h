#pragma once
// Follows an input's record stream as the assembler wrote it: the section
// the code belongs to, the assembled address of every code record, and the
// direct page the assembler was told of.
#include "link/Link.h"

namespace v6809::link {

class StreamPosition {
public:
    explicit StreamPosition(size_t sectionCount) : location_(sectionCount, 0) {}

    // Takes the next record in. False for a section record that names no
    // section of the file; the position is then unchanged.
    bool step(const objfile::Record& r);

    uint8_t section() const { return section_; }
    // The assembled address of the latest code record.
    Wide codeAddress() const { return codeAddress_; }
    bool pageGiven() const { return pageGiven_; }
    uint8_t page() const { return page_; }

private:
    // Each section keeps its own location while another one is current.
    std::vector<Wide> location_;
    uint8_t section_ = 0;
    Wide codeAddress_ = 0;
    bool pageGiven_ = false;
    uint8_t page_ = 0;
};

} // namespace v6809::link
