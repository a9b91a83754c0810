#pragma once
// Memory images back to source text: one instruction a line, written in the
// forms of v6809's default syntax that force the exact encoding, so that the
// text assembles to the same bytes.
#include "isa/Decoder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace v6809::sim {

// Bytes loaded at an address: a raw image is one segment; a file of records
// may give several.
struct ImageSegment {
    uint16_t address = 0;
    std::vector<uint8_t> bytes;
};

// Names for addresses (from a symbol file): used for labels and operands.
using SymbolNames = std::map<uint16_t, std::string>;

// The source of the segments, which must not overlap and must each end at
// $FFFF at the latest: an ORG for each, an instruction a line, FCB for bytes
// that are no instruction v6809 writes this way, END.
std::string disassemble(const std::vector<ImageSegment>& segments, const SymbolNames& names = {});

// One decoded instruction as a trace shows it: the mnemonic in 8 columns and
// the operand in the same forms, but with places a symbol does not name
// written as their address ($E01F, not *+5). Empty for one that did not decode.
std::string traceText(const isa::Instruction& in, const SymbolNames& names);

} // namespace v6809::sim
