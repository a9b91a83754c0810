#pragma once
#include <array>
#include <cstdint>

namespace v6809 {

// Conditional assembly: a stack of skip bits and the nesting depth.
struct CondState {
    static constexpr size_t kSkipBytes = 31; // 248 skip bits

    std::array<uint8_t, kSkipBytes> condState{}; // bit 0 of byte 0: lines are being skipped
    int32_t condDepth = 0;                       // every IF form adds one, also while skipping
    int32_t condActiveDepth = 0;                 // depth of the innermost block opened while not skipping
    bool condEvalSuppressed = false;             // the current IF line was met while skipping

    bool skipping() const { return (condState[0] & 1) != 0; }
    void startPass() { *this = CondState{}; }

    // Lines are skipped from the next line on; the 248th bit falls off the top.
    void pushSkip() {
        for (size_t i = kSkipBytes; i-- > 1;)
            condState[i] = static_cast<uint8_t>(condState[i] << 1 | condState[i - 1] >> 7);
        condState[0] = static_cast<uint8_t>(condState[0] << 1 | 1);
    }
    // The skip state before the last push returns.
    void popSkip() {
        for (size_t i = 0; i + 1 < kSkipBytes; ++i)
            condState[i] = static_cast<uint8_t>(condState[i] >> 1 | condState[i + 1] << 7);
        condState[kSkipBytes - 1] = static_cast<uint8_t>(condState[kSkipBytes - 1] >> 1);
    }
};

} // namespace v6809
