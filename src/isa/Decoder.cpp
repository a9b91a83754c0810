#include "isa/Decoder.h"

#include "isa/Registers.h"

namespace v6809::isa {

namespace {

// Takes the next byte into the instruction; false when there is none.
struct Reader {
    const uint8_t* bytes;
    size_t available;
    Instruction& in;

    bool take(uint8_t& b) {
        if (in.length >= available) return false;
        b = bytes[in.length];
        in.bytes[in.length++] = b;
        return true;
    }
    bool take16(uint16_t& w) {
        uint8_t hi = 0, lo = 0;
        if (!take(hi) || !take(lo)) return false;
        w = static_cast<uint16_t>(hi << 8 | lo);
        return true;
    }
};

uint16_t signExtend(uint8_t b) { return static_cast<uint16_t>(static_cast<int8_t>(b)); }

} // namespace

Instruction decode(const uint8_t* bytes, size_t available, uint16_t address) {
    Instruction in;
    in.address = address;
    Reader r{bytes, available, in};
    uint8_t code = 0;
    if (!r.take(code)) return in;
    uint8_t page = 0;
    if (code == kPage2 || code == kPage3) {
        page = code;
        if (!r.take(code)) return in;
    }
    in.op = &opcodeAt(page, code);
    if (!in.op->valid()) {
        in.status = DecodeStatus::Undefined;
        return in;
    }
    switch (in.op->mode) {
    case Mode::Inherent:
    case Mode::None: break;
    case Mode::Immediate8:
    case Mode::Direct: {
        uint8_t b = 0;
        if (!r.take(b)) return in;
        in.operand = b;
        break;
    }
    case Mode::Relative8: {
        uint8_t b = 0;
        if (!r.take(b)) return in;
        in.operand = signExtend(b);
        break;
    }
    case Mode::Immediate16:
    case Mode::Extended:
    case Mode::Relative16:
        if (!r.take16(in.operand)) return in;
        break;
    case Mode::RegisterPair:
        if (!r.take(in.postbyte)) return in;
        if (transferSource(in.postbyte) == Register::None ||
            transferDestination(in.postbyte) == Register::None) {
            in.status = DecodeStatus::Undefined;
            return in;
        }
        break;
    case Mode::RegisterListS:
    case Mode::RegisterListU:
        if (!r.take(in.postbyte)) return in;
        break;
    case Mode::Indexed: {
        if (!r.take(in.postbyte)) return in;
        in.indexed = indexedForm(in.postbyte);
        if (in.indexed == nullptr) {
            in.status = DecodeStatus::Undefined;
            return in;
        }
        if (in.indexed->kind == IndexKind::Offset5) {
            in.operand = static_cast<uint16_t>(offset5(in.postbyte));
        } else if (in.indexed->offsetBytes == 1) {
            uint8_t b = 0;
            if (!r.take(b)) return in;
            in.operand = signExtend(b);
        } else if (in.indexed->offsetBytes == 2) {
            if (!r.take16(in.operand)) return in;
        }
        break;
    }
    }
    in.cycles = cycleCount(page, code, in.postbyte);
    in.status = DecodeStatus::Ok;
    return in;
}

} // namespace v6809::isa
