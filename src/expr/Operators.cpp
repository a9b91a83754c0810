/*
 * Each operation takes its operands from the top of the evaluator's value stack and leaves its
 * result there, with the right operand on top. A two-operand operation shrinks the stack by one
 * value, while a one-operand operation rewrites the top in place. Results are cut back to 80 bits,
 * so arithmetic wraps. Some operations also leave marks in the assembler's expression state, which
 * outlive the value itself.
 */
#include "expr/Operators.h"

#include "core/Assembler.h"

namespace v6809::op {

namespace {

using Wide = Value80::Wide;
// As a signed value this is -1, so a logical NOT turns true into exactly 0 and back.
constexpr Value80 kTrue = Value80::allOnes();

// Returns false so that a caller can report and fail in one statement.
bool tooFew(Assembler& as) {
    reportError(as, ErrorCode::SyntaxError);
    return false;
}

// Pops b and a, pushes f(a, b) in place of a.
template <typename F> bool binary(Assembler& as, ValueStack& s, F f) {
    // Checked before the pop, so a failed operation leaves the stack as it was.
    if (s.count < 2) return tooFew(as);
    Value80 b = s.values[static_cast<size_t>(--s.count)];
    Value80& a = s.values[static_cast<size_t>(s.count - 1)];
    a = f(a, b);
    return true;
}

template <typename F> bool unary(Assembler& as, ValueStack& s, F f) {
    if (s.count < 1) return tooFew(as);
    Value80& a = s.values[static_cast<size_t>(s.count - 1)];
    a = f(a);
    return true;
}

Value80 truth(bool b) { return b ? kTrue : Value80(); }
// Wraps modulo 2^80: 3 - 5 gives 2^80 - 2, whose bit 79 is set, so it reads as negative.
Value80 difference(const Value80& a, const Value80& b) { return Value80::fromWide(a.bits - b.bits); }
// Shift counts and exponents use only this byte: a count of 256 acts as 0, and -1 acts as 255.
unsigned lowByteOf(const Value80& v) { return v.byte(0); }

// Division by 0 fails in pass 2; pass 1 may still see forward references and
// goes on with a quotient of all ones and a remainder of a.
template <bool Quotient> bool divideOrRemainder(Assembler& as, ValueStack& s) {
    // The divisor is only looked at here; binary() does the popping once the division may go
    // ahead.
    if (s.count < 2) return tooFew(as);
    const Value80& b = s.values[static_cast<size_t>(s.count - 1)];
    if (b.isZero() && as.run.passNumber == 2) {
        reportError(as, ErrorCode::DivisionByZero);
        return false;
    }
    return binary(as, s, [](const Value80& a, const Value80& d) {
        if (d.isZero()) return Quotient ? kTrue : a;
        // Both operands count as unsigned: -6 / 2 gives 2^79 - 3, not -3.
        return Value80::fromWide(Quotient ? a.bits / d.bits : a.bits % d.bits);
    });
}

} // namespace

bool openParen(Assembler&, ValueStack& s) {
    ++s.parenDepth; // an unclosed "(" keeps the depth from balancing
    return true;
}

bool add(Assembler& as, ValueStack& s) {
    return binary(as, s,
                  [](const Value80& a, const Value80& b) { return Value80::fromWide(a.bits + b.bits); });
}

bool subtract(Assembler& as, ValueStack& s) { return binary(as, s, difference); }

bool multiply(Assembler& as, ValueStack& s) {
    // The product modulo 2^128 keeps its low 80 bits exact.
    return binary(as, s,
                  [](const Value80& a, const Value80& b) { return Value80::fromWide(a.bits * b.bits); });
}

bool divide(Assembler& as, ValueStack& s) { return divideOrRemainder<true>(as, s); }
bool remainder(Assembler& as, ValueStack& s) { return divideOrRemainder<false>(as, s); }

bool power(Assembler& as, ValueStack& s) {
    return binary(as, s, [](const Value80& a, const Value80& b) {
        Wide result = 1;
        // At most 255 rounds; an exponent of 0 leaves 1, whatever the base.
        for (unsigned n = lowByteOf(b); n > 0; --n) result = (result * a.bits) & Value80::kMask;
        return Value80::fromWide(result);
    });
}

bool logicalNot(Assembler& as, ValueStack& s) {
    as.expr.result.complemented = true;
    return unary(as, s, [](const Value80& a) { return Value80::fromWide(~a.bits); });
}

bool bitAnd(Assembler& as, ValueStack& s) {
    return binary(as, s,
                  [](const Value80& a, const Value80& b) { return Value80::fromWide(a.bits & b.bits); });
}

bool bitOr(Assembler& as, ValueStack& s) {
    return binary(as, s,
                  [](const Value80& a, const Value80& b) { return Value80::fromWide(a.bits | b.bits); });
}

bool bitXor(Assembler& as, ValueStack& s) {
    return binary(as, s,
                  [](const Value80& a, const Value80& b) { return Value80::fromWide(a.bits ^ b.bits); });
}

bool equal(Assembler& as, ValueStack& s) {
    return binary(as, s, [](const Value80& a, const Value80& b) { return truth(difference(a, b).isZero()); });
}

// Goes by the sign of the difference: for -1 and 1 it is -2, so the result is false.
bool signedGreater(Assembler& as, ValueStack& s) {
    return binary(as, s, [](const Value80& a, const Value80& b) {
        Value80 d = difference(a, b);
        return truth(!d.negative() && !d.isZero());
    });
}

bool signedLess(Assembler& as, ValueStack& s) {
    return binary(as, s,
                  [](const Value80& a, const Value80& b) { return truth(difference(a, b).negative()); });
}

// Compares the raw bits, so -1, stored as 2^80 - 1, is greater than 1.
bool unsignedGreater(Assembler& as, ValueStack& s) {
    return binary(as, s, [](const Value80& a, const Value80& b) { return truth(a.bits > b.bits); });
}

bool unsignedLess(Assembler& as, ValueStack& s) {
    return binary(as, s, [](const Value80& a, const Value80& b) { return truth(a.bits < b.bits); });
}

bool shiftRight(Assembler& as, ValueStack& s) {
    return binary(as, s, [](const Value80& a, const Value80& b) {
        unsigned n = lowByteOf(b);
        // The count can reach 255, and shifting a 128-bit integer by 128 or more is undefined.
        // Zeros enter from the left, so -2 shifted by 1 becomes 2^79 - 1.
        return n >= 80 ? Value80() : Value80::fromWide(a.bits >> n);
    });
}

bool shiftLeft(Assembler& as, ValueStack& s) {
    return binary(as, s, [](const Value80& a, const Value80& b) {
        unsigned n = lowByteOf(b);
        return n >= 80 ? Value80() : Value80::fromWide(a.bits << n);
    });
}

bool highByte(Assembler& as, ValueStack& s) {
    if (s.count < 1) return tooFew(as);
    OperandToken& t = as.expr.current();
    Value80& a = s.values[static_cast<size_t>(s.count - 1)];
    t.highByte = true;
    // Must be read before the value is overwritten: 0x1234 leaves 0x34 here and 0x12 on the stack.
    t.droppedLowByte = a.byte(0); // the relocation record of a high byte needs it
    a = Value80::fromWide(a.byte(1));
    return true;
}

bool lowByte(Assembler& as, ValueStack& s) {
    as.expr.current().lowByte = true;
    return unary(as, s, [](const Value80& a) { return Value80::fromWide(a.byte(0)); });
}

// A ")" executed as an operation is a syntax error, whatever the stack holds.
bool closeParen(Assembler& as, ValueStack&) { return tooFew(as); }

// Changes nothing, but still demands a value to stand on.
bool unaryPlus(Assembler& as, ValueStack& s) {
    return unary(as, s, [](const Value80& a) { return a; });
}

bool negate(Assembler& as, ValueStack& s) {
    // Two's complement: 1 becomes 2^80 - 1, and 0 stays 0.
    return unary(as, s, [](const Value80& a) { return Value80::fromWide(~a.bits + 1); });
}

// Fails without reporting an error and leaves the stack alone.
bool fail(Assembler&, ValueStack&) { return false; }

} // namespace v6809::op
