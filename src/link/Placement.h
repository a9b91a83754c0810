#pragma once
#include "link/Link.h"

namespace v6809::link {

// Gives every joined section and part its address, then checks that the
// parts neither overlap nor leave $0000-$FFFF.
void placeSections(Link& link);

} // namespace v6809::link
