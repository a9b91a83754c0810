#pragma once
#include "link/Link.h"

namespace v6809::link {

// Gathers the publics of all inputs by name, at their placed values, and
// gives every external the value of the public of its name.
void resolveSymbols(Link& link);

} // namespace v6809::link
