// Times the simulated 6809 on CPU-bound loops (make bench): emulated
// instructions and cycles a second, the best of three runs of each.
#include "platform/MemoryPlatform.h"
#include "sim/Machine.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Program {
    const char* name;
    std::vector<uint8_t> code; // at $1000, where PC starts
};

const std::vector<Program> kPrograms = {
    // LDX #$2000 ; LDY #$3000 ; LDB #200 ; loop: LDA ,X+ ; ADDA #1 ; STA ,Y+ ; DECB ; BNE loop ; BRA start
    {"copy loop", {0x8E, 0x20, 0x00, 0x10, 0x8E, 0x30, 0x00, 0xC6, 0xC8, 0xA6,
                   0x80, 0x8B, 0x01, 0xA7, 0xA0, 0x5A, 0x26, 0xF7, 0x20, 0xEC}},
    // LDS #$8000 ; LDD #0 ; LDX #$4000 ; loop: BSR sub ; CMPX #$5000 ; BNE loop ; BRA start
    // sub: ADDD ,X ; STD ,X++ ; RTS
    {"subroutines", {0x10, 0xCE, 0x80, 0x00, 0xCC, 0x00, 0x00, 0x8E, 0x40, 0x00, 0x8D, 0x07,
                     0x8C, 0x50, 0x00, 0x26, 0xF9, 0x20, 0xED, 0xE3, 0x84, 0xED, 0x81, 0x39}},
};

constexpr uint64_t kCycles = 500'000'000;

} // namespace

int main() {
    std::printf("%-14s %12s %12s\n", "program", "Minstr/s", "MHz");
    for (const Program& p : kPrograms) {
        double best = 0, bestCycles = 0;
        for (int run = 0; run < 3; ++run) {
            v6809::MemoryPlatform platform;
            auto m = std::make_unique<v6809::sim::Machine>(platform);
            m->load(0x1000, p.code.data(), p.code.size());
            m->reg.pc = 0x1000;
            auto start = std::chrono::steady_clock::now();
            m->run(kCycles);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (m->instructions / seconds > best) {
                best = static_cast<double>(m->instructions) / seconds;
                bestCycles = static_cast<double>(m->cycles) / seconds;
            }
        }
        std::printf("%-14s %12.1f %12.1f\n", p.name, best / 1e6, bestCycles / 1e6);
    }
    return 0;
}
