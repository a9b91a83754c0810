// Runs arbitrary bytes as a 6809 machine: the first bytes set the registers,
// a read-only range and the interrupts, the rest is memory from $0000. A
// bounded number of steps and cycles; then the same machine run by run() and
// by step() must come out the same, as the fast loop is the steps without
// their checks; then the bytes are disassembled.
#include "platform/MemoryPlatform.h"
#include "sim/Disassembler.h"
#include "sim/Machine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr size_t kHeader = 16;

void hook(void* context, const v6809::sim::Machine& m) { *static_cast<uint64_t*>(context) += m.reg.pc; }

// A machine set up from the header and the memory bytes.
std::unique_ptr<v6809::sim::Machine> machineFrom(v6809::Platform& platform, const uint8_t* h,
                                                 const uint8_t* memory, size_t count) {
    auto m = std::make_unique<v6809::sim::Machine>(platform);
    m->reg.a = h[0];
    m->reg.b = h[1];
    m->reg.dp = h[2];
    m->reg.cc = h[3];
    m->reg.x = static_cast<uint16_t>(h[4] << 8 | h[5]);
    m->reg.y = static_cast<uint16_t>(h[6] << 8 | h[7]);
    m->reg.u = static_cast<uint16_t>(h[8] << 8 | h[9]);
    m->reg.s = static_cast<uint16_t>(h[10] << 8 | h[11]);
    m->reg.pc = static_cast<uint16_t>(h[12] << 8 | h[13]);
    const uint8_t events = h[14];
    if (events & 0x01) m->addReadOnly(static_cast<uint16_t>(h[15] << 8), 0xFFFF);
    m->strictReadOnly = (events & 0x02) != 0;
    m->logWrites((events & 0x04) != 0);
    m->nmiArmed = (events & 0x08) != 0;
    m->load(0, memory, count);
    return m;
}

bool same(const v6809::sim::Machine& a, const v6809::sim::Machine& b) {
    return a.reg == b.reg && a.cycles == b.cycles && a.instructions == b.instructions && a.ram == b.ram &&
           a.waiting == b.waiting;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace v6809;
    if (size < kHeader) return 0;
    const uint8_t* h = data;
    const uint8_t events = h[14];
    const size_t memory = std::min<size_t>(size - kHeader, 0x10000);
    MemoryPlatform platform;

    // Steps, with the interrupt lines moving by the events byte.
    auto m = machineFrom(platform, h, data + kHeader, memory);
    for (unsigned i = 0; i < 2000; ++i) {
        if (i % 64 == 0) {
            m->setIrq(0, (events & 0x10) && (i / 64) % 2 == 0);
            m->setFirq(1, (events & 0x20) && (i / 64) % 3 == 0);
            if (events & 0x40) m->requestNmi();
        }
        sim::StepResult r = m->step();
        if (r == sim::StepResult::UndefinedOpcode || r == sim::StepResult::RomWrite) break;
    }
    (void)m->writeLog();

    // The loops against single steps, with the lines held as the events byte says.
    auto ran = machineFrom(platform, h, data + kHeader, memory);
    auto stepped = machineFrom(platform, h, data + kHeader, memory);
    for (sim::Machine* x : {ran.get(), stepped.get()}) {
        x->setIrq(0, (events & 0x10) != 0);
        x->setFirq(1, (events & 0x20) != 0);
        if (events & 0x40) x->requestNmi();
    }
    constexpr uint64_t kCycles = 20000;
    uint64_t sum = 0;
    sim::StepResult r = (events & 0x80) ? ran->runTraced(kCycles, hook, &sum) : ran->run(kCycles);
    sim::StepResult s = sim::StepResult::Ok;
    while (stepped->cycles < kCycles && (s == sim::StepResult::Ok || s == sim::StepResult::Waiting))
        s = stepped->step();
    if (s == sim::StepResult::Ok || s == sim::StepResult::Waiting) s = sim::StepResult::CycleLimit;
    if (r != s || !same(*ran, *stepped)) __builtin_trap();

    sim::ImageSegment segment{static_cast<uint16_t>(h[12] << 8 | h[13]), {}};
    segment.bytes.assign(data + kHeader,
                         data + kHeader + std::min<size_t>(memory, 0x10000 - segment.address));
    (void)sim::disassemble({segment});
    return 0;
}
