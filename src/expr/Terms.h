#pragma once
#include "expr/Value80.h"

#include <string_view>

namespace v6809 {

struct Assembler;

// The value of one term: a symbol, a number or a character constant.
bool scanTerm(Assembler& as, std::string_view token, Value80& value);
// The same for the term at [start, end) of the line buffer (0 <= start <= end
// <= the line's size), which holds no NUL: the term scan ends at one.
bool scanLineTerm(Assembler& as, int start, int end, Value80& value);
// The digits of a number at `start` of the line that scanTerm reads without
// its general rules: "$" and up to sixteen hexadecimal digits, or up to
// eighteen decimal digits while no RADIX is set and local labels do not
// start with a digit. Sets `end` behind the digits and the value; false
// (and nothing set) when no such number stands there.
bool scanLineNumber(const Assembler& as, int start, int& end, Value80& value);

} // namespace v6809
