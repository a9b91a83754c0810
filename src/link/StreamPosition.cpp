#include "link/StreamPosition.h"

namespace v6809::link {

using objfile::RecordType;

bool StreamPosition::step(const objfile::Record& r) {
    switch (r.type) {
    case RecordType::Section:
        if (r.section >= location_.size()) return false;
        section_ = r.section;
        break;
    case RecordType::Location:
        if (section_ < location_.size()) location_[section_] = signedValue(r.address);
        break;
    case RecordType::Code:
        if (section_ < location_.size()) {
            codeAddress_ = location_[section_];
            location_[section_] += static_cast<Wide>(r.code.size());
        }
        break;
    case RecordType::DirectPage:
        pageGiven_ = true;
        page_ = r.page;
        break;
    default: break;
    }
    return true;
}

} // namespace v6809::link
