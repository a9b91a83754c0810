#include "sim/Machine.h"

#include <algorithm>

namespace v6809::sim {

Machine::Machine(Platform& p) : platform(p) {
    // A step writes at most twelve bytes (the whole state stacked).
    writeLog_.reserve(16);
}

bool Machine::attach(Device& device, uint16_t first, uint16_t last) {
    if (first > last) return false;
    for (const Claim& c : claims_)
        if (first <= c.last && c.first <= last) return false;
    claims_.push_back({first, last, &device});
    updatePageFlags();
    return true;
}

void Machine::addReadOnly(uint16_t first, uint16_t last) {
    if (first > last) return;
    readOnly_.push_back({first, last});
    updatePageFlags();
}

bool Machine::load(uint16_t address, const uint8_t* bytes, size_t count) {
    if (count > ram.size() - address) return false;
    std::copy(bytes, bytes + count, ram.begin() + address);
    return true;
}

void Machine::logWrites(bool on) {
    logging_ = on;
    writeLog_.clear();
    updatePageFlags();
}

// A page is slow to read when a device claims an address on it, slow to write
// when a device or a read-only range does, or when writes are logged.
void Machine::updatePageFlags() {
    pageFlags_.fill(logging_ ? kWriteSlow : 0);
    for (const Claim& c : claims_)
        for (unsigned p = c.first >> 8; p <= static_cast<unsigned>(c.last >> 8); ++p)
            pageFlags_[p] |= kReadSlow | kWriteSlow;
    for (const Range& r : readOnly_)
        for (unsigned p = r.first >> 8; p <= static_cast<unsigned>(r.last >> 8); ++p)
            pageFlags_[p] |= kWriteSlow;
}

Device* Machine::deviceAt(uint16_t address) const {
    for (const Claim& c : claims_)
        if (address >= c.first && address <= c.last) return c.device;
    return nullptr;
}

uint8_t Machine::slowRead(uint16_t address) {
    if (Device* d = deviceAt(address)) return d->read(*this, address);
    return ram[address];
}

void Machine::slowWrite(uint16_t address, uint8_t value) {
    if (logging_) writeLog_.push_back({address, value});
    if (Device* d = deviceAt(address)) {
        d->write(*this, address, value);
        return;
    }
    for (const Range& r : readOnly_) {
        if (address < r.first || address > r.last) continue;
        if (strictReadOnly && !(attention & kRomFault)) {
            fault = {};
            fault.address = address;
            attention |= kRomFault;
        }
        return;
    }
    ram[address] = value;
}

uint8_t Machine::peek(uint16_t address) const {
    if (pageFlags_[address >> 8] & kReadSlow)
        if (const Device* d = deviceAt(address)) return d->peek(*this, address);
    return ram[address];
}

void Machine::setIrq(unsigned source, bool active) {
    uint32_t bit = 1u << (source & 31);
    irqSources_ = active ? irqSources_ | bit : irqSources_ & ~bit;
    updateAttention();
}

void Machine::setFirq(unsigned source, bool active) {
    uint32_t bit = 1u << (source & 31);
    firqSources_ = active ? firqSources_ | bit : firqSources_ & ~bit;
    updateAttention();
}

void Machine::requestNmi() {
    if (nmiArmed) attention |= kNmiEdge;
}

void Machine::requestStop(int status) {
    exitStatus = status;
    attention |= kStop;
}

void Machine::wakeAt(Device& device, uint64_t cycle) {
    wakes_.push_back({&device, cycle});
    nextWake_ = std::min(nextWake_, cycle);
    attention |= kSchedule;
}

void Machine::updateAttention() {
    attention = (attention & ~(kIrqLine | kFirqLine | kWaiting)) | (irqSources_ ? kIrqLine : 0) |
                (firqSources_ ? kFirqLine : 0) | (waiting != Wait::None ? kWaiting : 0);
}

// Every device whose time has come is called once; a device may ask again
// from inside its call.
void Machine::wakeDevices() {
    std::vector<WakeRequest> due;
    uint64_t next = UINT64_MAX;
    std::vector<WakeRequest> later;
    for (const WakeRequest& w : wakes_) {
        if (w.cycle <= cycles) {
            due.push_back(w);
        } else {
            later.push_back(w);
            next = std::min(next, w.cycle);
        }
    }
    wakes_ = std::move(later);
    nextWake_ = next;
    for (const WakeRequest& w : due) w.device->wake(*this);
}

void Machine::reset() {
    reg.cc |= cc::I | cc::F;
    reg.dp = 0;
    nmiArmed = false;
    waiting = Wait::None;
    attention &= ~(kNmiEdge | kStop | kRomFault);
    updateAttention();
    for (const Claim& c : claims_) c.device->reset(*this);
    reg.pc = read16(vector::Reset);
}

} // namespace v6809::sim
