#pragma once
#include "link/Link.h"

namespace v6809::link {

// Lays every code record into the image at its placed address, patches the
// fields its fix-up records name, and takes the start address.
void buildImage(Link& link);

} // namespace v6809::link
