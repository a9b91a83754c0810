#pragma once
#include "link/Link.h"

namespace v6809::link {

// The text of --map: the sections with address, size and files, the public
// symbols by name and by address, and the start address.
std::string mapText(const Link& link);

} // namespace v6809::link
