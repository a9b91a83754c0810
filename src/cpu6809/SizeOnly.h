#pragma once
// Whether a line can show anything but its size.
#include "core/Assembler.h"

namespace v6809 {

// Pass 1 of a quiet run lists no line (unless the run stops on it, or a
// listing was asked for): then nothing of a line shows but its size, and
// errors raised after the label are never seen. An operand that decides no
// size need not be read there.
inline bool onlySizeCounts(const Assembler& as) {
    return as.run.passNumber == 1 && as.settings.quietMode && !as.run.fatalFlag &&
           as.settings.listingDestinations == 0 && !as.line.flags.forceLineListing;
}

} // namespace v6809
