#include "sim/Devices.h"
#include "sim/Machine.h"

namespace v6809::sim {

void CycleTimer::reset(Machine& machine) {
    next_ = machine.cycles + period_;
    machine.wakeAt(*this, next_);
}

void CycleTimer::wake(Machine& machine) {
    // A wake asked for before the last reset has no tick to give.
    if (machine.cycles < next_) return;
    if (firq_)
        machine.latchFirq(source_);
    else
        machine.latchIrq(source_);
    while (next_ <= machine.cycles) next_ += period_;
    machine.wakeAt(*this, next_);
}

} // namespace v6809::sim
