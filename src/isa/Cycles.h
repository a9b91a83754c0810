#pragma once
// The cycle count of an instruction as far as its bytes tell it: what a
// listing can show beside the code, and what the simulator adds up.
#include "isa/IndexedForms.h"
#include "isa/Opcodes.h"
#include "isa/Registers.h"

#include <cstdint>

namespace v6809::isa {

// The cycles from the end of an instruction to the first one of a handler:
// NMI and IRQ stack the whole state, FIRQ only PC and CC.
inline constexpr uint8_t kNmiCycles = 19;
inline constexpr uint8_t kIrqCycles = 19;
inline constexpr uint8_t kFirqCycles = 10;

struct CycleCount {
    uint8_t cycles = 0; // the base count plus what the postbyte adds (indexed extras, stacked bytes)
    // What only the run decides: Taken (one more when a long conditional branch
    // branches), EntireState (RTI: nine more when E is set), WaitsForEvent
    // (CWAI, SYNC: the wait adds an open number); None when `cycles` is all.
    CycleExtra pending = CycleExtra::None;
};

// `postbyte` is the byte after the opcode: the indexed postbyte or the PSH/PUL
// register mask; other modes do not read it. An undefined opcode counts 0.
constexpr CycleCount cycleCount(uint8_t page, uint8_t code, uint8_t postbyte = 0) {
    const Opcode& op = opcodeAt(page, code);
    CycleCount count{op.cycles, CycleExtra::None};
    switch (op.extra) {
    case CycleExtra::Indexed:
        count.cycles = static_cast<uint8_t>(count.cycles + kPostbyteCycles[postbyte]);
        break;
    case CycleExtra::PerByte:
        count.cycles = static_cast<uint8_t>(count.cycles + kStackedBytes[postbyte]);
        break;
    case CycleExtra::None: break;
    default: count.pending = op.extra; break;
    }
    return count;
}

} // namespace v6809::isa
