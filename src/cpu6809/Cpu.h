#pragma once
// The 6809 instruction set: mnemonic and register tables, addressing modes,
// instruction classes.
#include <cstdint>

namespace v6809 {

struct Assembler;
struct LineState;

enum class InstructionClass : uint8_t {
    InherentOne,
    InherentTwo,
    RegisterList,
    MemoryModify,
    Store,
    StorePrefixed,
    JumpToSubroutine,
    ByteOperand,
    WordOperand,
    WordOperandPrefixed,
    ImmediateOnly,
    ShortBranch,
    LongBranch,
    LongBranchPrefixed,
    RegisterPair,
    LoadEffective,
    Sequence6800,
    Count
};

enum class AddressingMode : uint8_t { Immediate = 1, Direct = 2, Indexed = 3, Extended = 4 };

// Register codes: X, Y, U and S are the register-select bits of the indexed postbyte.
namespace reg {
inline constexpr uint8_t X = 0x00, Y = 0x20, U = 0x40, S = 0x60, PC = 0x80;
inline constexpr uint8_t A = 0x81, B = 0x82, D = 0x83, CC = 0x84, DP = 0x85;
} // namespace reg

struct CpuState {
    uint8_t opcodeByte1 = 0;
    uint8_t opcodeByte2 = 0;
    uint8_t postbyte = 0;
    bool prefixedOpcode = false;     // the opcode is two bytes long
    bool longBranchShort = false;    // LBRA, LBSR
    bool longBranchPrefixed = false; // LBcc
    uint8_t registerCode = 0;
    // <n,R and >n,R: the offset size the operand asks for (0: chosen by value).
    uint8_t forcedOffsetBits = 0;
    // The PC-relative value is already a displacement from the end of the
    // instruction's 16-bit form: a relocatable target, or an absolute one
    // under --absolute-targets.
    bool pcDisplacement = false;
    // --absolute-targets: the PC-relative field holds a displacement to an
    // absolute address, which the linker corrects when it moves the section.
    bool absoluteTarget = false;
    // SETDP: the page direct addressing compares against. Neither is reset
    // between the passes.
    uint8_t currentDirectPage = 0;
    bool directPageChanged = false;

    // The per-line reset of the instruction state.
    void resetLine() {
        postbyte = 0;
        prefixedOpcode = false;
        longBranchShort = false;
        longBranchPrefixed = false;
        forcedOffsetBits = 0;
        pcDisplacement = false;
        absoluteTarget = false;
    }
};

// Offers the upper-cased operation word to the mnemonic tables; true when an
// instruction took the line.
bool lookupMnemonic(Assembler& as);
// A register name at the scan position; on success the scan is left behind it.
bool lookupRegister(Assembler& as);

AddressingMode parseOperand(Assembler& as, int immediateWidth);
// Moves the scan to the blank, tab, ";" or line feed that ends the operand.
void passOverOperand(LineState& line);
// A number alone at the scan position, ending where the operand ends (or,
// with `commaEnds`, at a comma): the scan moves behind it. Its evaluation
// could only report errors, since it holds no operator (the evaluator prints
// a message for one out of place) and names no symbol. With `names`, a name
// alone is taken too: it is looked up as its evaluation would look it up,
// which leaves in the operand slot whether it is external and its section (a
// later line may read the section). False, the scan unmoved, for any other
// value, and under SPACES.
bool passOverNumber(Assembler& as, bool commaEnds, bool names = false);
void emitIndexedTail(Assembler& as);
// The warning for an absolute branch or n,PCR operand from `from` to the scan
// position, which is the displacement itself: unless the expression rests on
// the location or a relocatable symbol (a distance written on purpose).
void absoluteDisplacement(Assembler& as, int from);
void evaluatePcrOffset(Assembler& as);
// SETDP expr
void handleSetdp(Assembler& as);

// The class handlers.
using ClassHandler = void (*)(Assembler&);
namespace cls {
void inherentOne(Assembler&);
void inherentTwo(Assembler&);
void registerList(Assembler&);
void memoryModify(Assembler&);
void store(Assembler&);
void storePrefixed(Assembler&);
void jumpToSubroutine(Assembler&);
void byteOperand(Assembler&);
void wordOperand(Assembler&);
void wordOperandPrefixed(Assembler&);
void immediateOnly(Assembler&);
void shortBranch(Assembler&);
void longBranch(Assembler&);
void longBranchPrefixed(Assembler&);
void registerPair(Assembler&);
void loadEffective(Assembler&);
void sequence6800(Assembler&);
} // namespace cls

} // namespace v6809
