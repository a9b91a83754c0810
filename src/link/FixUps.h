#pragma once
#include "link/Link.h"

namespace v6809::link {

// Lays every code record into the image at its placed address, patches the
// fields its fix-up records name, and takes the start address.
void buildImage(Link& link);

// The value of a section-relative field: of the values from which the
// assembler could have kept these `width` low bytes (it accepts -2^(8w-1) to
// 2^(8w)-1), the one nearer the part, so that label-1 at a section's start
// stays -1. Exposed for the tests.
Wide nearerValue(uint64_t field, int width, const Part& part);

} // namespace v6809::link
