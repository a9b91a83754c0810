#pragma once
// What v6809run shows of a machine: the registers line, memory as hex lines,
// and one line of the trace.
#include "isa/Decoder.h"
#include "sim/Disassembler.h"
#include "sim/Machine.h"
#include "sim/RunOptions.h"

#include <string>

namespace v6809::sim {

// "PC=XXXX A=XX B=XX DP=XX X=XXXX Y=XXXX U=XXXX S=XXXX CC=XX"
std::string registersText(const Registers& r);

// The registers, then " CYCLES=N INSTRUCTIONS=N" and a line feed.
std::string registersLine(const Registers& r, uint64_t cycles, uint64_t instructions);

// "AAAA: XX XX ..." with 16 bytes a line from range.first on, as peek reads them.
std::string dumpText(const Machine& machine, AddressRange range);

// One line of the trace for an instruction that ran, the registers as it left them:
// cycles, address, bytes, the address's name, the instruction, the registers.
std::string traceInstruction(const Machine& machine, const isa::Instruction& in, const SymbolNames& names);

// One line of the trace for an interrupt taken: cycles, the handler's address,
// "** IRQ" (FIRQ, NMI), the registers.
std::string traceInterrupt(const Machine& machine, Machine::Pending kind, const SymbolNames& names);

} // namespace v6809::sim
