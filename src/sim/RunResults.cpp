#include "sim/RunResults.h"

#include "sim/HexText.h"

namespace v6809::sim {

namespace {

// Pads `text` with blanks to `width`, or adds one blank when it is as long already.
void column(std::string& text, size_t width) {
    text.resize(text.size() < width ? width : text.size() + 1, ' ');
}

std::string cyclesField(uint64_t cycles) {
    std::string n = std::to_string(cycles);
    return n.size() < 10 ? std::string(10 - n.size(), ' ').append(n) : n;
}

// The columns of a trace line: cycles, address, bytes, name, instruction, registers.
constexpr size_t kAddressAt = 12, kBytesAt = 18, kNameAt = 34, kInstructionAt = 44, kRegistersAt = 72;

std::string traceLine(const Machine& m, uint16_t address, const std::string& bytes, const SymbolNames& names,
                      const std::string& instruction) {
    std::string line = cyclesField(m.cycles);
    column(line, kAddressAt);
    line += hexDigits(address, 4);
    column(line, kBytesAt);
    line += bytes;
    column(line, kNameAt);
    auto name = names.find(address);
    if (name != names.end()) line += name->second;
    column(line, kInstructionAt);
    line += instruction;
    column(line, kRegistersAt);
    line += registersText(m.reg);
    line += '\n';
    return line;
}

} // namespace

std::string registersText(const Registers& r) {
    std::string t;
    t.reserve(64);
    t.append("PC=").append(hexDigits(r.pc, 4));
    t.append(" A=").append(hexDigits(r.a, 2));
    t.append(" B=").append(hexDigits(r.b, 2));
    t.append(" DP=").append(hexDigits(r.dp, 2));
    t.append(" X=").append(hexDigits(r.x, 4));
    t.append(" Y=").append(hexDigits(r.y, 4));
    t.append(" U=").append(hexDigits(r.u, 4));
    t.append(" S=").append(hexDigits(r.s, 4));
    t.append(" CC=").append(hexDigits(r.cc, 2));
    return t;
}

std::string registersLine(const Registers& r, uint64_t cycles, uint64_t instructions) {
    return registersText(r)
        .append(" CYCLES=")
        .append(std::to_string(cycles))
        .append(" INSTRUCTIONS=")
        .append(std::to_string(instructions))
        .append("\n");
}

std::string dumpText(const Machine& machine, AddressRange range) {
    std::string text;
    for (uint32_t line = range.first; line <= range.last; line += 16) {
        text += hexDigits(line, 4);
        text += ':';
        for (uint32_t a = line; a < line + 16 && a <= range.last; ++a)
            text.append(" ").append(hexDigits(machine.peek(static_cast<uint16_t>(a)), 2));
        text += '\n';
    }
    return text;
}

std::string traceInstruction(const Machine& machine, const isa::Instruction& in, const SymbolNames& names) {
    std::string bytes;
    for (unsigned i = 0; i < in.length; ++i)
        bytes.append(i == 0 ? "" : " ").append(hexDigits(in.bytes[i], 2));
    return traceLine(machine, in.address, bytes, names, traceText(in, names));
}

std::string traceInterrupt(const Machine& machine, Machine::Pending kind, const SymbolNames& names) {
    const char* what = kind == Machine::Pending::Nmi    ? "** NMI"
                       : kind == Machine::Pending::Firq ? "** FIRQ"
                                                        : "** IRQ";
    return traceLine(machine, machine.reg.pc, what, names, "");
}

} // namespace v6809::sim
