#pragma once
// Single-instruction vectors run on the machine inside a test, one step each.
#include "SimVectorData.h"
#include "platform/MemoryPlatform.h"
#include "sim/Machine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace v6809::test {

// The differences between two memories, one line each.
inline std::string memoryDifferences(const std::array<uint8_t, 0x10000>& expected,
                                     const std::array<uint8_t, 0x10000>& actual) {
    std::string text;
    for (size_t a = 0; a < expected.size(); ++a) {
        if (expected[a] == actual[a]) continue;
        char line[64];
        std::snprintf(line, sizeof line, "$%04zX: expected %02X, got %02X\n", a, expected[a], actual[a]);
        text += line;
    }
    return text;
}

// A machine on its own platform, set up as a vector says.
struct VectorMachine {
    MemoryPlatform platform;
    std::unique_ptr<sim::Machine> owned = std::make_unique<sim::Machine>(platform);
    sim::Machine& m = *owned;

    explicit VectorMachine(const Vector& v) {
        m.reg = applied(baseRegisters(), v.before);
        m.load(0x1000, v.code.data(), v.code.size());
        for (const Byte& b : v.memory) m.ram[b.address] = b.value;
    }
};

// Runs each vector as one step and compares registers, all of memory and the cycles.
inline void runVectors(const std::vector<Vector>& vectors) {
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.what);
        VectorMachine vm(v);
        sim::Machine& m = vm.m;
        const sim::Registers before = m.reg;
        std::array<uint8_t, 0x10000> expectedMemory = m.ram;
        for (const Byte& b : v.written) expectedMemory[b.address] = b.value;
        EXPECT_EQ(m.step(), sim::StepResult::Ok);
        EXPECT_EQ(describe(m.reg), describe(applied(before, v.after)));
        EXPECT_EQ(memoryDifferences(expectedMemory, m.ram), "");
        EXPECT_EQ(m.cycles, v.cycles);
        EXPECT_EQ(m.instructions, 1u);
    }
}

} // namespace v6809::test
