#pragma once
#include <array>
#include <cstdint>

namespace v6809 {

// Conditional assembly: a stack of skip bits and the nesting depth.
struct CondState {
    std::array<uint8_t, 31> condState{}; // bit 0 of byte 0: lines are being skipped
    uint16_t condDepth = 0;
    uint16_t condActiveDepth = 0;
    bool condEvalSuppressed = false;

    bool skipping() const { return (condState[0] & 1) != 0; }
    void startPass() { *this = CondState{}; }
};

} // namespace v6809
