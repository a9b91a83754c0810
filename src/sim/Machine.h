#pragma once
// The simulated 6809 machine: the processor's registers and counters, 64 KiB
// of memory with a per-page map of devices and read-only ranges, the
// interrupt lines, and the loops that run it. One plain record, built like
// the assembler's context: copying deleted, no global state, so that any
// number of machines can run in one process.
#include "sim/Device.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace v6809 {
class Platform;
}

namespace v6809::sim {

// The condition code bits.
namespace cc {
inline constexpr uint8_t C = 0x01, V = 0x02, Z = 0x04, N = 0x08, I = 0x10, H = 0x20, F = 0x40, E = 0x80;
}

// The interrupt vectors at the top of memory.
namespace vector {
inline constexpr uint16_t Swi3 = 0xFFF2, Swi2 = 0xFFF4, Firq = 0xFFF6, Irq = 0xFFF8, Swi = 0xFFFA,
                          Nmi = 0xFFFC, Reset = 0xFFFE;
}

enum class StepResult : uint8_t {
    Ok,              // an instruction ran, or an interrupt was taken
    Waiting,         // CWAI or SYNC waits; the cycles went on
    UndefinedOpcode, // nothing ran: see Machine::fault for the address and the bytes
    RomWrite,        // the instruction wrote to a read-only address in strict mode (the write was dropped)
    Stopped,         // a device asked the machine to stop: see Machine::exitStatus
    CycleLimit,      // run() reached its cycle count
    Breakpoint,      // PC stands at a breakpoint: nothing ran
    ZeroVectorSwi,   // SWI, SWI2 or SWI3 through a vector of $0000 with stopAtZeroVectorSwi: nothing ran
    WaitsForever,    // CWAI or SYNC waits for an interrupt nothing can raise (run without a limit)
};

struct Registers {
    uint8_t a = 0, b = 0, dp = 0, cc = cc::I | cc::F;
    uint16_t x = 0, y = 0, u = 0, s = 0, pc = 0;

    uint16_t d() const { return static_cast<uint16_t>(a << 8 | b); }
    void setD(uint16_t v) {
        a = static_cast<uint8_t>(v >> 8);
        b = static_cast<uint8_t>(v);
    }
    bool operator==(const Registers&) const = default;
};

// What stopped the machine at an undefined opcode or a write to read-only memory.
struct Fault {
    uint16_t address = 0;           // of the instruction, or the address written
    std::array<uint8_t, 3> bytes{}; // the instruction's bytes up to the undefined one
    uint8_t length = 0;
    uint16_t instruction = 0; // of a write to read-only memory: the instruction that wrote
};

// One write of an instruction: the log of single-step conformance checks.
struct WriteRecord {
    uint16_t address;
    uint8_t value;
    bool operator==(const WriteRecord&) const = default;
};

// Called before each instruction of runTraced with the machine as it stands.
using TraceHook = void (*)(void* context, const struct Machine& machine);

struct Machine {
    explicit Machine(Platform& p);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Platform& platform;
    Registers reg;
    uint64_t cycles = 0;
    uint64_t instructions = 0;
    // Up to here, memory reads and writes of addresses on pages without a
    // device or a read-only range: one array index and one page test.
    std::array<uint8_t, 0x10000> ram{};

    // --- set-up ---------------------------------------------------------
    // Claims first..last (inclusive) for a device, which lives longer than
    // the machine; false when the range overlaps another device's.
    bool attach(Device& device, uint16_t first, uint16_t last);
    // Writes to first..last are dropped; in strict mode such a write also
    // stops the run (StepResult::RomWrite) once the instruction has finished.
    void addReadOnly(uint16_t first, uint16_t last);
    bool strictReadOnly = false;
    // Copies bytes into memory as they are, past devices and read-only
    // ranges; false, and nothing copied, when they do not fit below $10000.
    bool load(uint16_t address, const uint8_t* bytes, size_t count);
    // Keeps the address and value of every write of the last step (off by default).
    void logWrites(bool on);
    const std::vector<WriteRecord>& writeLog() const { return writeLog_; }
    // run() and step() stop before an instruction at `address` (StepResult::Breakpoint).
    // A run goes on past one by taking it away for one step.
    void setBreakpoint(uint16_t address, bool on);
    bool breakpointAt(uint16_t address) const { return breakpointCount_ != 0 && breakpoints_[address] != 0; }
    // An SWI, SWI2 or SWI3 whose vector holds $0000 is not run but stops
    // (StepResult::ZeroVectorSwi), with PC at it: the end of a program that has
    // no handler. Off, such an SWI jumps to $0000 as the processor does.
    bool stopAtZeroVectorSwi = false;

    // --- what devices call ------------------------------------------------
    // The IRQ and FIRQ lines are low while any source holds them: each device
    // names itself by a bit of `source` (0 to 31).
    void setIrq(unsigned source, bool active);
    void setFirq(unsigned source, bool active);
    // A request latched by the board, as an edge: the line stays low until the
    // processor takes that interrupt, which lets every latched source go.
    void latchIrq(unsigned source);
    void latchFirq(unsigned source);
    // An edge on NMI; ignored until the program has first loaded S.
    void requestNmi();
    // Ends the run after the current instruction with an exit status.
    void requestStop(int status);
    // Calls device.wake once the cycle count reaches `cycle` (one call a request).
    void wakeAt(Device& device, uint64_t cycle);

    // --- running ----------------------------------------------------------
    // CC gets I and F, DP 0, PC the reset vector; NMI is disarmed, any wait
    // ends, the devices are reset. The counters keep counting.
    void reset();
    // One instruction, one interrupt taken, or one cycle of waiting.
    StepResult step();
    // Steps until `maxCycles` more cycles have passed or something stops the run.
    StepResult run(uint64_t maxCycles);
    // As run, calling `hook` before every instruction.
    StepResult runTraced(uint64_t maxCycles, TraceHook hook, void* context);
    // The interrupt the processor takes before its next instruction: NMI
    // before FIRQ before IRQ, a line only when its mask bit is clear.
    enum class Pending : uint8_t { None, Nmi, Firq, Irq };
    Pending pendingInterrupt() const;
    // The interrupt taken last, for a trace to name.
    Pending taken = Pending::None;
    // CWAI or SYNC waits, and nothing can end the wait: no line that would
    // end it is low, no NMI is pending, no device is to be woken.
    bool waitsForever() const;
    // UINT64_MAX for run(): no cycle limit. A wait that nothing can end then
    // stops the run (StepResult::WaitsForever) instead of using up the cycles.
    static constexpr uint64_t kNoLimit = UINT64_MAX;

    int exitStatus = 0;
    Fault fault;
    bool nmiArmed = false;
    enum class Wait : uint8_t { None, Cwai, Sync } waiting = Wait::None;

    // --- memory as the processor sees it ----------------------------------
    uint8_t read8(uint16_t address) {
        if (pageFlags_[address >> 8] & kReadSlow) [[unlikely]]
            return slowRead(address);
        return ram[address];
    }
    void write8(uint16_t address, uint8_t value) {
        if (pageFlags_[address >> 8] & kWriteSlow) [[unlikely]] {
            slowWrite(address, value);
            return;
        }
        ram[address] = value;
    }
    uint16_t read16(uint16_t address) {
        uint8_t hi = read8(address);
        return static_cast<uint16_t>(hi << 8 | read8(static_cast<uint16_t>(address + 1)));
    }
    // What a read would give, without the effects a device read may have.
    uint8_t peek(uint16_t address) const;

    // The attention bits: whatever must be looked at between two instructions.
    static constexpr uint32_t kIrqLine = 1u << 0, kFirqLine = 1u << 1, kNmiEdge = 1u << 2, kStop = 1u << 3,
                              kWaiting = 1u << 4, kRomFault = 1u << 5, kSchedule = 1u << 6;
    uint32_t attention = 0;

private:
    static constexpr uint8_t kReadSlow = 1, kWriteSlow = 2;
    struct Claim {
        uint16_t first, last;
        Device* device;
    };
    struct Range {
        uint16_t first, last;
    };
    struct WakeRequest {
        Device* device;
        uint64_t cycle;
    };

    uint8_t slowRead(uint16_t address);
    void slowWrite(uint16_t address, uint8_t value);
    Device* deviceAt(uint16_t address) const;
    void updatePageFlags();
    void updateAttention();
    void wakeDevices();
    template <bool Traced, bool Breaks> StepResult loop(uint64_t maxCycles, TraceHook hook, void* context);
    // Between two instructions: what attention asks for, or the go-ahead.
    enum class Next : uint8_t { Execute, Took, Idle, Stopped, RomWrite, Forever };
    Next attend(uint64_t limit);
    // The processor takes an IRQ or a FIRQ: the latched requests of that line end.
    void acknowledge(bool firq);

    std::array<uint8_t, 256> pageFlags_{};
    std::vector<Claim> claims_;
    std::vector<Range> readOnly_;
    std::vector<WakeRequest> wakes_;
    std::vector<WakeRequest> due_;
    uint64_t nextWake_ = UINT64_MAX;
    uint32_t irqSources_ = 0, firqSources_ = 0;
    uint32_t irqLatches_ = 0, firqLatches_ = 0;
    std::vector<uint8_t> breakpoints_; // 64K flags, made when the first is set
    uint32_t breakpointCount_ = 0;
    bool logging_ = false;
    std::vector<WriteRecord> writeLog_;

    friend struct Cpu;
};

} // namespace v6809::sim
