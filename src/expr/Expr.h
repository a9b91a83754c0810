#pragma once
// Operand evaluation: the evaluator and the entry points instructions and
// directives call to get a value of the width they need.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace v6809 {

struct Assembler;

// Evaluates the expression at the scan position into the result and the
// current operand slot; false when it failed.
bool evaluate(Assembler& as);
// The same with the operator and value stacks for every operand: what each
// shortcut of evaluate must give (the tests and a fuzz target compare them).
bool evaluateGeneral(Assembler& as);
// A value of one term at the scan position that ends where the operand does
// (or, with `commaEnds`, at a comma), where only what its evaluation leaves
// in the operand slot counts (a quiet pass 1): a number, which looks up
// nothing, or with `names` a name, which is looked up as its evaluation
// looks it up (whether it is external, its section). The scan moves behind
// it; its evaluation could only have reported errors. False, nothing
// changed, for any other value, and under SPACES.
bool passOverValue(Assembler& as, bool commaEnds, bool names = false);
// The length of the expression operator at the start of `text` (one character,
// "**", or a dotted word such as .AND.), or 0; the macro recorder splits words there.
size_t operatorLength(std::string_view text);

bool evalUnsigned8(Assembler& as);  // 0 .. 255
bool evalByte(Assembler& as);       // -128 .. 255
bool evalSigned8(Assembler& as);    // -128 .. 127
bool evalUnsigned16(Assembler& as); // 0 .. 65535
bool evalWord(Assembler& as);       // -32768 .. 65535
bool evalSigned16(Assembler& as);   // -32768 .. 32767
bool evalLong(Assembler& as);       // -2^31 .. 2^32-1
bool evalSigned32(Assembler& as);   // -2^31 .. 2^31-1
bool evalPlain(Assembler& as);      // no range check
// A decimal literal as an IEEE 754 single (FLOAT) or double (DOUBLE) bit pattern.
bool evalFloat(Assembler& as, bool doublePrecision);

} // namespace v6809
