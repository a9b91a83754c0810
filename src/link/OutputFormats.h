#pragma once
#include "link/Link.h"

namespace v6809::link {

// A run of placed bytes: addresses that code records filled, one after another.
struct Run {
    uint32_t address = 0;
    uint32_t length = 0;
};
std::vector<Run> placedRuns(const Link& link);

// The output file's bytes in the chosen format. `headerText` goes into the
// S0 record of S-records.
std::vector<uint8_t> formatOutput(const Link& link, OutputFormat format, const std::string& headerText);

} // namespace v6809::link
