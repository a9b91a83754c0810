#pragma once
// The operations of the operator table, on the evaluator's value stack.
#include "expr/Value80.h"

#include <array>
#include <cstddef>

namespace v6809 {

struct Assembler;

struct ValueStack {
    static constexpr int kDepth = 16;
    std::array<Value80, kDepth> values{};
    int count = 0;
    int parenDepth = 0;

    bool push(const Value80& v) {
        if (count == kDepth) return false;
        values[static_cast<size_t>(count++)] = v;
        return true;
    }
};

// Returns false when the operation failed (too few values, division by 0 in
// pass 2, or the prefix "^"); the error, if any, is reported here.
using Operation = bool (*)(Assembler&, ValueStack&);

namespace op {
bool openParen(Assembler&, ValueStack&);
bool add(Assembler&, ValueStack&);
bool subtract(Assembler&, ValueStack&);
bool multiply(Assembler&, ValueStack&);
bool divide(Assembler&, ValueStack&);
bool power(Assembler&, ValueStack&);
bool logicalNot(Assembler&, ValueStack&);
bool bitAnd(Assembler&, ValueStack&);
bool bitOr(Assembler&, ValueStack&);
bool bitXor(Assembler&, ValueStack&);
bool equal(Assembler&, ValueStack&);
bool signedGreater(Assembler&, ValueStack&);
bool signedLess(Assembler&, ValueStack&);
bool unsignedGreater(Assembler&, ValueStack&);
bool unsignedLess(Assembler&, ValueStack&);
bool shiftRight(Assembler&, ValueStack&);
bool shiftLeft(Assembler&, ValueStack&);
bool remainder(Assembler&, ValueStack&);
bool highByte(Assembler&, ValueStack&);
bool lowByte(Assembler&, ValueStack&);
bool closeParen(Assembler&, ValueStack&);
bool unaryPlus(Assembler&, ValueStack&);
bool negate(Assembler&, ValueStack&);
bool fail(Assembler&, ValueStack&);
} // namespace op

} // namespace v6809
