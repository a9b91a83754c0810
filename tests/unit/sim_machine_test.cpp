// The machine around the processor: interrupts and their stacking, CWAI and
// SYNC, reset, undefined opcodes, read-only memory, devices, the write log,
// and the loops that run it.
#include "SimVectors.h"
#include "sim/Device.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace v6809;
using namespace v6809::test;
using sim::StepResult;

namespace {

// The vectors of the tests: IRQ $F000, FIRQ $F100, NMI $F200, SWI $F300, reset $C000.
const std::vector<Byte> kVectors = {{0xFFF8, 0xF0}, {0xFFF9, 0x00}, {0xFFF6, 0xF1}, {0xFFF7, 0x00},
                                    {0xFFFC, 0xF2}, {0xFFFD, 0x00}, {0xFFFA, 0xF3}, {0xFFFB, 0x00},
                                    {0xFFFE, 0xC0}, {0xFFFF, 0x00}};

std::unique_ptr<VectorMachine> machineFor(const Vector& v) {
    auto vm = std::make_unique<VectorMachine>(v);
    for (const Byte& b : kVectors) vm->m.ram[b.address] = b.value;
    return vm;
}

// The whole state stacked below S=$5000 with PC `pc` and CC `cc`, the rest
// the base state: A=11 B=22 DP=00 X=2000 Y=3000 U=4000.
std::vector<Byte> entireState(uint16_t pc, uint8_t cc) {
    return {{0x4FF4, cc},
            {0x4FF5, 0x11},
            {0x4FF6, 0x22},
            {0x4FF7, 0x00},
            {0x4FF8, 0x20},
            {0x4FF9, 0x00},
            {0x4FFA, 0x30},
            {0x4FFB, 0x00},
            {0x4FFC, 0x40},
            {0x4FFD, 0x00},
            {0x4FFE, static_cast<uint8_t>(pc >> 8)},
            {0x4FFF, static_cast<uint8_t>(pc)}};
}

enum Lines : unsigned { kIrq = 1, kFirq = 2, kNmi = 4 };

struct InterruptCase {
    Vector v;       // code NOP at $1000 unless said otherwise
    unsigned lines; // asserted before the step
    bool armed;     // NMI armed (S loaded)
    unsigned instructions;
};

// clang-format off
const std::vector<InterruptCase> kInterrupts = {
    {{"IRQ stacks everything with E set", {0x12}, {}, {}, {.cc = E | I, .s = 0x4FF4, .pc = 0xF000},
      entireState(0x1000, E), 19},
     kIrq, true, 0},
    {{"IRQ masked by I", {0x12}, {.cc = I}, {}, {.pc = 0x1001}, {}, 2}, kIrq, true, 1},
    {{"FIRQ stacks PC and CC with E clear", {0x12}, {.cc = E | N | C}, {},
      {.cc = F | I | N | C, .s = 0x4FFD, .pc = 0xF100}, {{0x4FFD, N | C}, {0x4FFE, 0x10}, {0x4FFF, 0x00}}, 10},
     kFirq, true, 0},
    {{"FIRQ masked by F, IRQ taken", {0x12}, {.cc = F}, {}, {.cc = E | F | I, .s = 0x4FF4, .pc = 0xF000},
      entireState(0x1000, E | F), 19},
     kFirq | kIrq, true, 0},
    {{"FIRQ before IRQ", {0x12}, {}, {}, {.cc = F | I, .s = 0x4FFD, .pc = 0xF100},
      {{0x4FFD, 0x00}, {0x4FFE, 0x10}, {0x4FFF, 0x00}}, 10},
     kFirq | kIrq, true, 0},
    {{"NMI whatever the masks", {0x12}, {.cc = F | I}, {}, {.cc = E | F | I, .s = 0x4FF4, .pc = 0xF200},
      entireState(0x1000, E | F | I), 19},
     kNmi, true, 0},
    {{"NMI before FIRQ and IRQ", {0x12}, {}, {}, {.cc = E | F | I, .s = 0x4FF4, .pc = 0xF200},
      entireState(0x1000, E), 19},
     kNmi | kFirq | kIrq, true, 0},
    {{"NMI ignored before S is loaded", {0x12}, {}, {}, {.pc = 0x1001}, {}, 2}, kNmi, false, 1},
};
// clang-format on

TEST(SimInterrupts, StackingMaskingAndVectors) {
    for (const InterruptCase& c : kInterrupts) {
        SCOPED_TRACE(c.v.what);
        auto vm = machineFor(c.v);
        sim::Machine& m = vm->m;
        m.nmiArmed = c.armed;
        const sim::Registers before = m.reg;
        std::array<uint8_t, 0x10000> expectedMemory = m.ram;
        for (const Byte& b : c.v.written) expectedMemory[b.address] = b.value;
        if (c.lines & kIrq) m.setIrq(0, true);
        if (c.lines & kFirq) m.setFirq(0, true);
        if (c.lines & kNmi) m.requestNmi();
        EXPECT_EQ(m.step(), StepResult::Ok);
        EXPECT_EQ(describe(m.reg), describe(applied(before, c.v.after)));
        EXPECT_EQ(memoryDifferences(expectedMemory, m.ram), "");
        EXPECT_EQ(m.cycles, c.v.cycles);
        EXPECT_EQ(m.instructions, c.instructions);
    }
}

// An NMI edge is taken once; a line stays until it is let go.
TEST(SimInterrupts, NmiIsAnEdgeIrqALevel) {
    Vector v{"", {0x12}, {}, {}, {}, {}, 0};
    auto vm = machineFor(v);
    sim::Machine& m = vm->m;
    m.nmiArmed = true;
    m.requestNmi();
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(m.reg.pc, 0xF200);
    m.ram[0xF200] = 0x1C; // ANDCC #$EF: the handler lets IRQ in
    m.ram[0xF201] = 0xEF;
    m.setIrq(3, true);
    EXPECT_EQ(m.step(), StepResult::Ok); // the ANDCC, no second NMI
    EXPECT_EQ(m.reg.pc, 0xF202);
    EXPECT_EQ(m.step(), StepResult::Ok); // the IRQ
    EXPECT_EQ(m.reg.pc, 0xF000);
    m.ram[0xF000] = 0x1C;
    m.ram[0xF001] = 0xEF;
    EXPECT_EQ(m.step(), StepResult::Ok); // ANDCC: the line is still low, so it is taken again
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(m.reg.pc, 0xF000);
    EXPECT_EQ(m.reg.s, 0x5000 - 12 - 12 - 12);
    m.setIrq(3, false);
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(m.reg.pc, 0xF002);
}

// The instructions that load S arm NMI; pushes, pulls of other registers and
// auto-increments do not.
TEST(SimInterrupts, LoadingSArmsNmi) {
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        bool arms;
    };
    const std::vector<Case> cases = {
        {"LDS #", {0x10, 0xCE, 0x50, 0x00}, true},
        {"LDS >", {0x10, 0xFE, 0x03, 0x00}, true},
        {"LEAS", {0x32, 0x7F}, true},
        {"TFR X,S", {0x1F, 0x14}, true},
        {"EXG S,Y", {0x1E, 0x42}, true},
        {"PULU S", {0x37, 0x40}, true},
        {"PSHS A", {0x34, 0x02}, false},
        {"PULS A", {0x35, 0x02}, false},
        {"LDA ,S+", {0xA6, 0xE0}, false},
        {"LDU #", {0xCE, 0x12, 0x34}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vector v{"", c.code, {}, {}, {}, {}, 0};
        auto vm = machineFor(v);
        sim::Machine& m = vm->m;
        EXPECT_FALSE(m.nmiArmed);
        EXPECT_EQ(m.step(), StepResult::Ok);
        EXPECT_EQ(m.nmiArmed, c.arms);
    }
}

// CWAI clears the masks it is told to, stacks everything with E set and
// waits; the interrupt then goes straight to its vector, and RTI brings the
// whole state back.
TEST(SimInterrupts, CwaiThenIrqThenRti) {
    Vector v{"", {0x3C, 0xEF, 0x12}, {.cc = I | F | Z}, {{0xF000, 0x3B}}, {}, {}, 0};
    auto vm = machineFor(v);
    sim::Machine& m = vm->m;
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(m.reg.s, 0x4FF4);
    EXPECT_EQ(m.reg.cc, E | F | Z);
    EXPECT_EQ(m.cycles, 20u);
    EXPECT_EQ(m.waiting, sim::Machine::Wait::Cwai);
    EXPECT_EQ(m.step(), StepResult::Waiting);
    EXPECT_EQ(m.step(), StepResult::Waiting);
    EXPECT_EQ(m.cycles, 22u);
    m.setFirq(0, true); // masked: still waiting
    EXPECT_EQ(m.step(), StepResult::Waiting);
    m.setIrq(0, true);
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(m.reg.pc, 0xF000);
    EXPECT_EQ(m.reg.s, 0x4FF4); // nothing stacked a second time
    EXPECT_EQ(m.reg.cc, E | F | I | Z);
    EXPECT_EQ(m.cycles, 23u);
    m.setIrq(0, false);
    m.setFirq(0, false);
    EXPECT_EQ(m.step(), StepResult::Ok); // RTI
    EXPECT_EQ(describe(m.reg), describe(applied(baseRegisters(), {.cc = E | F | Z, .pc = 0x1002})));
    EXPECT_EQ(m.cycles, 23u + 15);
}

// After CWAI a FIRQ too finds the whole state stacked, E set, and RTI pulls it all.
TEST(SimInterrupts, CwaiThenFirq) {
    Vector v{"", {0x3C, 0xBF, 0x12}, {.cc = F}, {{0xF100, 0x3B}}, {}, {}, 0};
    auto vm = machineFor(v);
    sim::Machine& m = vm->m;
    EXPECT_EQ(m.step(), StepResult::Ok);
    m.setFirq(1, true);
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(m.reg.pc, 0xF100);
    EXPECT_EQ(m.reg.s, 0x4FF4);
    EXPECT_EQ(m.reg.cc, E | F | I);
    EXPECT_EQ(m.cycles, 20u);
    m.setFirq(1, false);
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(describe(m.reg), describe(applied(baseRegisters(), {.cc = E, .pc = 0x1002})));
    EXPECT_EQ(m.cycles, 20u + 15);
}

// SYNC waits for an interrupt line; a masked one lets the program go on with
// the next instruction, an unmasked one is taken as usual.
TEST(SimInterrupts, Sync) {
    {
        Vector v{"", {0x13, 0x12}, {.cc = I}, {}, {}, {}, 0};
        auto vm = machineFor(v);
        sim::Machine& m = vm->m;
        EXPECT_EQ(m.step(), StepResult::Ok);
        EXPECT_EQ(m.step(), StepResult::Waiting);
        m.setIrq(0, true);
        EXPECT_EQ(m.step(), StepResult::Ok);
        EXPECT_EQ(m.reg.pc, 0x1002);
        EXPECT_EQ(m.reg.s, 0x5000);
        EXPECT_EQ(m.cycles, 4u + 1 + 2);
    }
    {
        Vector v{"", {0x13, 0x12}, {}, {}, {}, {}, 0};
        auto vm = machineFor(v);
        sim::Machine& m = vm->m;
        EXPECT_EQ(m.step(), StepResult::Ok);
        m.setIrq(0, true);
        std::array<uint8_t, 0x10000> expected = m.ram;
        for (const Byte& b : entireState(0x1001, E)) expected[b.address] = b.value;
        EXPECT_EQ(m.step(), StepResult::Ok);
        EXPECT_EQ(m.reg.pc, 0xF000);
        EXPECT_EQ(memoryDifferences(expected, m.ram), "");
        EXPECT_EQ(m.cycles, 4u + 19);
    }
}

// SWI masks both interrupts; SWI2 and SWI3 leave the masks (see the vectors).
// The whole state of an SWI comes back with RTI.
TEST(SimInterrupts, SwiAndRti) {
    Vector v{"", {0x3F}, {.cc = N}, {{0xF300, 0x3B}}, {}, {}, 0};
    auto vm = machineFor(v);
    sim::Machine& m = vm->m;
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(m.reg.pc, 0xF300);
    EXPECT_EQ(m.reg.cc, E | F | I | N);
    m.reg.a = 0x99;
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(describe(m.reg), describe(applied(baseRegisters(), {.cc = E | N, .pc = 0x1001})));
    EXPECT_EQ(m.cycles, 19u + 15);
}

TEST(SimMachine, Reset) {
    Vector v{"", {0x12}, {.dp = 0x12, .cc = N}, {}, {}, {}, 0};
    auto vm = machineFor(v);
    sim::Machine& m = vm->m;
    m.nmiArmed = true;
    m.reset();
    EXPECT_EQ(m.reg.pc, 0xC000);
    EXPECT_EQ(m.reg.dp, 0x00);
    EXPECT_EQ(m.reg.cc, F | I | N);
    EXPECT_FALSE(m.nmiArmed);
    m.requestNmi(); // not armed: no effect
    m.ram[0xC000] = 0x12;
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(m.reg.pc, 0xC001);
}

// Nothing runs at an undefined opcode, postbyte or register code: PC and the
// cycles stay, and the fault names the bytes up to the undefined one.
TEST(SimMachine, UndefinedOpcodesStop) {
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"a hole of the map", {0x01, 0x40}, {0x01}},
        {"STA immediate", {0x87, 0x12}, {0x87}},
        {"the last hole", {0xCF, 0x12, 0x34}, {0xCF}},
        {"a hole behind $10", {0x10, 0x01}, {0x10, 0x01}},
        {"two prefixes", {0x11, 0x10, 0x3F}, {0x11, 0x10}},
        {"LDA with postbyte 87", {0xA6, 0x87}, {0xA6, 0x87}},
        {"LDA [,X+]", {0xA6, 0x90}, {0xA6, 0x90}},
        {"STA with 9F and a register", {0xA7, 0xBF, 0x12, 0x34}, {0xA7, 0xBF}},
        {"LDY with postbyte 9A", {0x10, 0xAE, 0x9A}, {0x10, 0xAE, 0x9A}},
        {"JMP [,-X]", {0x6E, 0x92}, {0x6E, 0x92}},
        {"TFR to code 6", {0x1F, 0x16}, {0x1F, 0x16}},
        {"EXG from code C", {0x1E, 0xC1}, {0x1E, 0xC1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vector v{"", c.code, {}, {}, {}, {}, 0};
        auto vm = machineFor(v);
        sim::Machine& m = vm->m;
        const std::array<uint8_t, 0x10000> memory = m.ram;
        EXPECT_EQ(m.step(), StepResult::UndefinedOpcode);
        EXPECT_EQ(describe(m.reg), describe(baseRegisters()));
        EXPECT_EQ(memoryDifferences(memory, m.ram), "");
        EXPECT_EQ(m.cycles, 0u);
        EXPECT_EQ(m.instructions, 0u);
        EXPECT_EQ(m.fault.address, 0x1000);
        EXPECT_EQ(std::vector<uint8_t>(m.fault.bytes.begin(), m.fault.bytes.begin() + m.fault.length),
                  c.bytes);
        // The machine stays where it stopped.
        EXPECT_EQ(m.run(1000), StepResult::UndefinedOpcode);
        EXPECT_EQ(m.reg.pc, 0x1000);
    }
}

TEST(SimMachine, ReadOnlyMemory) {
    // STA >$C000 ; STD >$BFFF ; NOP
    Vector v{"", {0xB7, 0xC0, 0x00, 0xFD, 0xBF, 0xFF, 0x12}, {}, {{0xC000, 0x55}}, {}, {}, 0};
    {
        auto vm = machineFor(v);
        sim::Machine& m = vm->m;
        m.addReadOnly(0xC000, 0xFFFF);
        EXPECT_EQ(m.step(), StepResult::Ok);
        EXPECT_EQ(m.ram[0xC000], 0x55);
        EXPECT_EQ(m.step(), StepResult::Ok);
        EXPECT_EQ(m.ram[0xBFFF], 0x11);
        EXPECT_EQ(m.ram[0xC000], 0x55);
    }
    {
        // Strict: the instruction finishes, the write is dropped, the run stops.
        auto vm = machineFor(v);
        sim::Machine& m = vm->m;
        m.addReadOnly(0xC000, 0xFFFF);
        m.strictReadOnly = true;
        EXPECT_EQ(m.step(), StepResult::RomWrite);
        EXPECT_EQ(m.fault.address, 0xC000);
        EXPECT_EQ(m.reg.pc, 0x1003);
        EXPECT_EQ(m.ram[0xC000], 0x55);
        EXPECT_EQ(m.run(100), StepResult::RomWrite); // STD: its second byte is read-only
        EXPECT_EQ(m.fault.address, 0xC000);
        EXPECT_EQ(m.reg.pc, 0x1006);
        EXPECT_EQ(m.ram[0xBFFF], 0x11);
    }
}

// A device that says what happens to it.
class Port final : public sim::Device {
public:
    std::vector<std::string> log;
    uint8_t value = 0x5A;
    std::function<void(sim::Machine&, uint8_t)> onWrite;
    unsigned woken = 0;

    uint8_t read(sim::Machine&, uint16_t address) override {
        log.push_back("read " + std::to_string(address));
        return value;
    }
    void write(sim::Machine& m, uint16_t address, uint8_t v) override {
        log.push_back("write " + std::to_string(address) + " " + std::to_string(v));
        if (onWrite) onWrite(m, v);
    }
    uint8_t peek(const sim::Machine&, uint16_t) const override { return value; }
    void wake(sim::Machine& m) override {
        ++woken;
        m.setIrq(2, true);
    }
};

TEST(SimMachine, DevicesClaimAddresses) {
    // LDA >$A000 ; STA >$A001 ; LDB >$A002 ; STB >$A002
    Vector v{"", {0xB6, 0xA0, 0x00, 0xB7, 0xA0, 0x01, 0xF6, 0xA0, 0x02, 0xF7, 0xA0, 0x03},
             {}, {{0xA002, 0x77}},
             {}, {},
             0};
    auto vm = machineFor(v);
    sim::Machine& m = vm->m;
    Port port;
    ASSERT_TRUE(m.attach(port, 0xA000, 0xA001));
    Port other;
    EXPECT_FALSE(m.attach(other, 0xA001, 0xA001)); // taken
    EXPECT_FALSE(m.attach(other, 0xA010, 0xA00F)); // empty
    EXPECT_EQ(m.peek(0xA000), 0x5A);
    EXPECT_TRUE(port.log.empty()); // a peek has no effect
    EXPECT_EQ(m.run(5 + 5 + 5 + 5), StepResult::CycleLimit);
    EXPECT_EQ(port.log, (std::vector<std::string>{"read 40960", "write 40961 90"}));
    EXPECT_EQ(m.reg.a, 0x5A);
    EXPECT_EQ(m.reg.b, 0x77); // the rest of the page is RAM
    EXPECT_EQ(m.ram[0xA003], 0x77);
}

// A device wakes at a cycle count and pulls IRQ; the handler's write to the
// device lets it go and stops the machine with a status. The cycle counts:
// ANDCC 3, then BRA * (3 each) until the wake at 100 is seen at 102, the IRQ
// (19), STA > (5).
TEST(SimMachine, WakeInterruptAndStop) {
    Vector v{
        "", {0x1C, 0xEF, 0x20, 0xFE}, {.cc = I | F}, {{0xF000, 0xB7}, {0xF001, 0xA0}, {0xF002, 0x00}}, {}, {},
        0};
    for (bool stepwise : {false, true}) {
        SCOPED_TRACE(stepwise ? "step by step" : "run");
        auto vm = machineFor(v);
        sim::Machine& m = vm->m;
        Port port;
        port.onWrite = [](sim::Machine& machine, uint8_t) {
            machine.setIrq(2, false);
            machine.requestStop(7);
        };
        ASSERT_TRUE(m.attach(port, 0xA000, 0xA000));
        m.wakeAt(port, 100);
        StepResult r = StepResult::Ok;
        if (stepwise) {
            for (int i = 0; i < 1000 && (r == StepResult::Ok || r == StepResult::Waiting); ++i) r = m.step();
        } else {
            r = m.run(100000);
        }
        EXPECT_EQ(r, StepResult::Stopped);
        EXPECT_EQ(m.exitStatus, 7);
        EXPECT_EQ(port.woken, 1u);
        EXPECT_EQ(m.cycles, 102u + 19 + 5);
        EXPECT_EQ(m.reg.pc, 0xF003);
        EXPECT_EQ(m.instructions, 1u + 33 + 1);
    }
}

// A wait that nothing can end runs out the cycles at once.
TEST(SimMachine, WaitingWithNothingToWakeUsesUpTheCycles) {
    Vector v{"", {0x3C, 0xFF}, {}, {}, {}, {}, 0};
    auto vm = machineFor(v);
    sim::Machine& m = vm->m;
    EXPECT_EQ(m.run(1000000), StepResult::CycleLimit);
    EXPECT_EQ(m.cycles, 1000000u);
    EXPECT_EQ(m.waiting, sim::Machine::Wait::Cwai);
    EXPECT_EQ(m.instructions, 1u);
}

TEST(SimMachine, RunStopsAtTheCycleLimit) {
    Vector v{"", {0x20, 0xFE}, {}, {}, {}, {}, 0};
    auto vm = machineFor(v);
    sim::Machine& m = vm->m;
    // 0, 3, 6, 9: the fourth BRA starts below the limit and ends above it.
    EXPECT_EQ(m.run(10), StepResult::CycleLimit);
    EXPECT_EQ(m.cycles, 12u);
    EXPECT_EQ(m.instructions, 4u);
}

TEST(SimMachine, WriteLog) {
    {
        // PSHS everything: twelve writes from $4FFF down.
        Vector v{"", {0x34, 0xFF}, {}, {}, {}, {}, 0};
        auto vm = machineFor(v);
        sim::Machine& m = vm->m;
        m.logWrites(true);
        EXPECT_EQ(m.step(), StepResult::Ok);
        std::vector<sim::WriteRecord> expected;
        std::vector<Byte> stacked = entireState(0x1002, 0x00);
        for (size_t i = stacked.size(); i-- > 0;) expected.push_back({stacked[i].address, stacked[i].value});
        EXPECT_EQ(m.writeLog(), expected);
    }
    {
        // STD ,X then NOP: the log holds the last step only.
        Vector v{"", {0xED, 0x84, 0x12}, {}, {}, {}, {}, 0};
        auto vm = machineFor(v);
        sim::Machine& m = vm->m;
        EXPECT_EQ(m.step(), StepResult::Ok);
        EXPECT_TRUE(m.writeLog().empty()); // off by default
        m.reg.pc = 0x1000;
        m.logWrites(true);
        EXPECT_EQ(m.step(), StepResult::Ok);
        EXPECT_EQ(m.writeLog(), (std::vector<sim::WriteRecord>{{0x2000, 0x11}, {0x2001, 0x22}}));
        EXPECT_EQ(m.step(), StepResult::Ok);
        EXPECT_TRUE(m.writeLog().empty());
    }
}

// A small program with loops, subroutines, a stack and memory writes.
// $1000: LDX #$2000 ; LDB #$40 ; loop: LDA B,X ; ADDA #$03 ; STA ,X+ ; BSR sub ; DECB ; BNE loop ; SWI
// sub: PSHS D ; MUL ; STD ,Y++ ; PULS D ; RTS
const std::vector<uint8_t> kProgram = {0x8E, 0x20, 0x00, 0xC6, 0x40, 0xA6, 0x85, 0x8B, 0x03,
                                       0xA7, 0x80, 0x8D, 0x04, 0x5A, 0x26, 0xF5, 0x3F, 0x34,
                                       0x06, 0x3D, 0xED, 0xA1, 0x35, 0x06, 0x39};

std::unique_ptr<VectorMachine> programMachine() {
    Vector v{"", kProgram, {}, {}, {}, {}, 0};
    return machineFor(v);
}

// Two machines in one process keep nothing in common.
TEST(SimMachine, TwoMachinesInOneProcessAreIdentical) {
    auto a = programMachine();
    auto b = programMachine();
    for (int i = 0; i < 200; ++i) {
        a->m.step();
        b->m.step();
    }
    EXPECT_EQ(describe(a->m.reg), describe(b->m.reg));
    EXPECT_EQ(memoryDifferences(a->m.ram, b->m.ram), "");
    EXPECT_EQ(a->m.cycles, b->m.cycles);
    EXPECT_EQ(a->m.instructions, b->m.instructions);
}

// The fast loop, the traced loop and single steps are one machine.
TEST(SimMachine, RunTracedAndStepAgree) {
    auto ran = programMachine();
    EXPECT_EQ(ran->m.run(5000), StepResult::CycleLimit);

    auto traced = programMachine();
    struct Trace {
        std::vector<uint16_t> pcs;
    } trace;
    auto hook = [](void* context, const sim::Machine& m) {
        static_cast<Trace*>(context)->pcs.push_back(m.reg.pc);
    };
    EXPECT_EQ(traced->m.runTraced(5000, hook, &trace), StepResult::CycleLimit);

    auto stepped = programMachine();
    std::vector<uint16_t> pcs;
    while (stepped->m.cycles < ran->m.cycles) {
        pcs.push_back(stepped->m.reg.pc);
        stepped->m.step();
    }
    for (const auto* other : {traced.get(), stepped.get()}) {
        EXPECT_EQ(describe(other->m.reg), describe(ran->m.reg));
        EXPECT_EQ(memoryDifferences(other->m.ram, ran->m.ram), "");
        EXPECT_EQ(other->m.cycles, ran->m.cycles);
        EXPECT_EQ(other->m.instructions, ran->m.instructions);
    }
    EXPECT_EQ(trace.pcs, pcs);
    EXPECT_EQ(trace.pcs.size(), ran->m.instructions);
}

TEST(SimMachine, LoadRefusesWhatDoesNotFit) {
    MemoryPlatform p;
    auto m = std::make_unique<sim::Machine>(p);
    std::vector<uint8_t> bytes(16, 0xAB);
    EXPECT_TRUE(m->load(0xFFF0, bytes.data(), bytes.size()));
    EXPECT_EQ(m->ram[0xFFFF], 0xAB);
    EXPECT_FALSE(m->load(0xFFF1, bytes.data(), bytes.size()));
    EXPECT_EQ(m->ram[0x0000], 0x00);
}

// A breakpoint stops run(), runTraced() and step() before its instruction, with
// nothing run; taken away for a step, the program goes on past it.
TEST(SimMachine, Breakpoints) {
    Vector v{"", {0x12, 0x12, 0x12, 0x20, 0xFE}, {}, {}, {}, {}, 0};
    for (int loop = 0; loop < 3; ++loop) {
        SCOPED_TRACE(loop);
        auto vm = machineFor(v);
        sim::Machine& m = vm->m;
        m.setBreakpoint(0x1002, true);
        EXPECT_TRUE(m.breakpointAt(0x1002));
        EXPECT_FALSE(m.breakpointAt(0x1003));
        auto hook = [](void*, const sim::Machine&) {};
        StepResult r = StepResult::Ok;
        if (loop == 0) r = m.run(1000);
        if (loop == 1) r = m.runTraced(1000, hook, nullptr);
        if (loop == 2)
            while (r == StepResult::Ok) r = m.step();
        EXPECT_EQ(r, StepResult::Breakpoint);
        EXPECT_EQ(m.reg.pc, 0x1002);
        EXPECT_EQ(m.cycles, 4u);
        EXPECT_EQ(m.instructions, 2u);
        EXPECT_EQ(m.step(), StepResult::Breakpoint); // still there
        m.setBreakpoint(0x1002, false);
        EXPECT_EQ(m.step(), StepResult::Ok);
        m.setBreakpoint(0x1002, true);
        // NOP, then BRA * until the limit: 6, 9, ..., 21.
        EXPECT_EQ(m.run(14), StepResult::CycleLimit);
        EXPECT_EQ(m.cycles, 21u);
        EXPECT_EQ(m.reg.pc, 0x1003);
    }
}

// A latched request holds IRQ low until the processor takes it; a level stays.
// ANDCC #$EF (3 cycles), the IRQ (19), RTI of the whole state (15), BRA * (3).
TEST(SimInterrupts, LatchedRequestEndsWhenTaken) {
    Vector v{"", {0x1C, 0xEF, 0x20, 0xFE}, {.cc = I}, {{0xF000, 0x3B}}, {}, {}, 0};
    auto vm = machineFor(v);
    sim::Machine& m = vm->m;
    m.latchIrq(4);
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(m.pendingInterrupt(), sim::Machine::Pending::Irq);
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(m.reg.pc, 0xF000);
    EXPECT_EQ(m.taken, sim::Machine::Pending::Irq);
    EXPECT_EQ(m.attention & sim::Machine::kIrqLine, 0u);
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(m.reg.pc, 0x1002);
    EXPECT_EQ(m.reg.cc, E);
    EXPECT_EQ(m.pendingInterrupt(), sim::Machine::Pending::None);
    EXPECT_EQ(m.step(), StepResult::Ok);
    EXPECT_EQ(m.reg.pc, 0x1002);
    EXPECT_EQ(m.cycles, 3u + 19 + 15 + 3);
    EXPECT_EQ(m.instructions, 3u);

    // A level source beside the latch keeps the line low after the IRQ.
    auto other = machineFor(v);
    other->m.latchIrq(4);
    other->m.setIrq(5, true);
    EXPECT_EQ(other->m.step(), StepResult::Ok);
    EXPECT_EQ(other->m.step(), StepResult::Ok);
    EXPECT_NE(other->m.attention & sim::Machine::kIrqLine, 0u);
    // FIRQ latches end with a FIRQ.
    auto fast = machineFor({"", {0x1C, 0xBF, 0x20, 0xFE}, {.cc = F}, {{0xF100, 0x3B}}, {}, {}, 0});
    fast->m.latchFirq(6);
    EXPECT_EQ(fast->m.step(), StepResult::Ok);
    EXPECT_EQ(fast->m.step(), StepResult::Ok);
    EXPECT_EQ(fast->m.reg.pc, 0xF100);
    EXPECT_EQ(fast->m.taken, sim::Machine::Pending::Firq);
    EXPECT_EQ(fast->m.attention & sim::Machine::kFirqLine, 0u);
}

// With stopAtZeroVectorSwi an SWI, SWI2 or SWI3 through $0000 stops with
// nothing run; through any other vector, or without the setting, it runs.
TEST(SimMachine, SwiThroughAZeroVector) {
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        uint16_t vector;
    };
    const std::vector<Case> cases = {
        {"SWI", {0x3F}, 0xFFFA}, {"SWI2", {0x10, 0x3F}, 0xFFF4}, {"SWI3", {0x11, 0x3F}, 0xFFF2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vector v{"", c.code, {}, {}, {}, {}, 0};
        VectorMachine vm(v);
        sim::Machine& m = vm.m;
        m.stopAtZeroVectorSwi = true;
        EXPECT_EQ(m.run(100), StepResult::ZeroVectorSwi);
        EXPECT_EQ(describe(m.reg), describe(baseRegisters()));
        EXPECT_EQ(m.cycles, 0u);
        EXPECT_EQ(m.instructions, 0u);
        EXPECT_EQ(m.step(), StepResult::ZeroVectorSwi);
        m.ram[static_cast<uint16_t>(c.vector + 1)] = 0x40;
        EXPECT_EQ(m.step(), StepResult::Ok);
        EXPECT_EQ(m.reg.pc, 0x0040);

        VectorMachine plain(v);
        EXPECT_EQ(plain.m.step(), StepResult::Ok);
        EXPECT_EQ(plain.m.reg.pc, 0x0000);
    }
}

// Without a cycle limit a wait that nothing can end stops the run where it
// began; a device still to be woken can end it.
TEST(SimMachine, AWaitWithoutALimit) {
    for (uint8_t op : {uint8_t{0x3C}, uint8_t{0x13}}) {
        SCOPED_TRACE(op == 0x3C ? "CWAI" : "SYNC");
        Vector v{"", {op, 0xFF}, {}, {}, {}, {}, 0};
        auto vm = machineFor(v);
        sim::Machine& m = vm->m;
        EXPECT_EQ(m.run(sim::Machine::kNoLimit), StepResult::WaitsForever);
        EXPECT_EQ(m.cycles, op == 0x3C ? 20u : 4u);
        EXPECT_TRUE(m.waitsForever());
        EXPECT_EQ(m.step(), StepResult::Waiting);
    }
    // CWAI #$EF, then the port's wake at 100 pulls IRQ; the handler's write
    // stops the machine: 100 + 19 + STA > 5.
    Vector v{"", {0x3C, 0xEF}, {}, {{0xF000, 0xB7}, {0xF001, 0xA0}, {0xF002, 0x00}}, {}, {}, 0};
    auto vm = machineFor(v);
    sim::Machine& m = vm->m;
    Port port;
    port.onWrite = [](sim::Machine& machine, uint8_t) { machine.requestStop(9); };
    ASSERT_TRUE(m.attach(port, 0xA000, 0xA000));
    m.wakeAt(port, 100);
    EXPECT_FALSE(m.waitsForever());
    EXPECT_EQ(m.run(sim::Machine::kNoLimit), StepResult::Stopped);
    EXPECT_EQ(m.exitStatus, 9);
    EXPECT_EQ(m.cycles, 100u + 5);
}

// A strict read-only fault names the instruction that wrote, in every loop.
TEST(SimMachine, ReadOnlyFaultNamesTheInstruction) {
    // NOP ; STA >$C000
    Vector v{"", {0x12, 0xB7, 0xC0, 0x00}, {}, {}, {}, {}, 0};
    for (bool stepwise : {false, true}) {
        auto vm = machineFor(v);
        sim::Machine& m = vm->m;
        m.addReadOnly(0xC000, 0xC000);
        m.strictReadOnly = true;
        StepResult r = StepResult::Ok;
        if (stepwise)
            while (r == StepResult::Ok) r = m.step();
        else
            r = m.run(100);
        EXPECT_EQ(r, StepResult::RomWrite);
        EXPECT_EQ(m.fault.address, 0xC000);
        EXPECT_EQ(m.fault.instruction, 0x1001);
    }
}

} // namespace
