#pragma once
// A memory-mapped device of the simulated machine (a serial port, a console
// port, an exit port, a timer): it claims addresses of the memory map with
// Machine::attach and is called for every access to them. It reaches the
// outside world through the machine's Platform, and the processor through the
// machine's interrupt lines, its stop request and its wake-up calls.
#include <cstdint>

namespace v6809::sim {

struct Machine;

class Device {
public:
    virtual ~Device() = default;

    // A read by the processor, with whatever the read sets off (a status cleared, a byte taken).
    virtual uint8_t read(Machine& machine, uint16_t address) = 0;
    virtual void write(Machine& machine, uint16_t address, uint8_t value) = 0;
    // What a read would give, without its effects: for traces and disassembly.
    virtual uint8_t peek(const Machine& machine, uint16_t address) const = 0;
    // The cycle count asked for with Machine::wakeAt has been reached.
    virtual void wake(Machine&) {}
    // The machine has been reset.
    virtual void reset(Machine&) {}
};

} // namespace v6809::sim
