#pragma once
// Single-instruction vectors for the simulated 6809: bytes at PC, the state
// before, the state after and the cycles, as plain data (a runner for
// conformance files can write them out as they stand).
#include "sim/Machine.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace v6809::test {

// The condition code bits, as the vectors write them.
enum : int { C = 0x01, V = 0x02, Z = 0x04, N = 0x08, I = 0x10, H = 0x20, F = 0x40, E = 0x80 };

// A register set of a vector; -1 leaves a register as it was: before the
// instruction, as in the base state; after it, as it was before.
struct Regs {
    int a = -1, b = -1, dp = -1, cc = -1, x = -1, y = -1, u = -1, s = -1, pc = -1;
};

struct Byte {
    uint16_t address;
    uint8_t value;
};

struct Vector {
    const char* what;
    std::vector<uint8_t> code; // at $1000, where PC starts
    Regs before;
    std::vector<Byte> memory;  // set before the step
    Regs after;                // PC always given
    std::vector<Byte> written; // the bytes the instruction changes
    unsigned cycles;
};

// The state every vector starts from.
inline sim::Registers baseRegisters() {
    sim::Registers r;
    r.a = 0x11;
    r.b = 0x22;
    r.dp = 0x00;
    r.cc = 0x00;
    r.x = 0x2000;
    r.y = 0x3000;
    r.u = 0x4000;
    r.s = 0x5000;
    r.pc = 0x1000;
    return r;
}

inline sim::Registers applied(sim::Registers r, const Regs& o) {
    auto set8 = [](uint8_t& reg, int v) {
        if (v >= 0) reg = static_cast<uint8_t>(v);
    };
    auto set16 = [](uint16_t& reg, int v) {
        if (v >= 0) reg = static_cast<uint16_t>(v);
    };
    set8(r.a, o.a);
    set8(r.b, o.b);
    set8(r.dp, o.dp);
    set8(r.cc, o.cc);
    set16(r.x, o.x);
    set16(r.y, o.y);
    set16(r.u, o.u);
    set16(r.s, o.s);
    set16(r.pc, o.pc);
    return r;
}

inline std::string describe(const sim::Registers& r) {
    char text[96];
    std::snprintf(text, sizeof text, "A=%02X B=%02X DP=%02X CC=%02X X=%04X Y=%04X U=%04X S=%04X PC=%04X", r.a,
                  r.b, r.dp, r.cc, r.x, r.y, r.u, r.s, r.pc);
    return text;
}

} // namespace v6809::test
