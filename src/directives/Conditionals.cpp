#include "core/Assembler.h"
#include "core/Diagnostics.h"
#include "directives/Directives.h"
#include "expr/Expr.h"
#include "object/Relocation.h"
#include "source/CharClass.h"

namespace v6809 {

namespace {

// The opening step of every IF form. False when the line was met while
// skipping: the operand is then not read and only the depth counts.
bool openBlock(Assembler& as) {
    CondState& c = as.cond;
    LineState::Flags& f = as.line.flags;
    c.condEvalSuppressed = false;
    ++c.condDepth;
    if (as.settings.diagnostics) noteBlockOpened(as);
    f.showCondDepth = true;
    f.listNoAddress = true;
    if (c.skipping()) {
        f.relaxedEndCheck = true;
        c.condEvalSuppressed = true;
        return false;
    }
    ++c.condActiveDepth;
    return true;
}

void closeBlockIfFalse(Assembler& as, bool blockIsTrue) {
    if (!blockIsTrue) as.cond.pushSkip();
}

// IF and IFZ: the value of an expression whose symbols must all be known.
// An unknown symbol assembles the block, in pass 1 as well.
void valueTest(Assembler& as, bool trueWhenNonZero) {
    if (!openBlock(as)) return;
    ExprState& e = as.expr;
    as.symbols.found = true;
    e.checkUnknownNames = true;
    evalPlain(as);
    e.checkUnknownNames = false;
    if (!as.symbols.found) {
        reportError(as, ErrorCode::UndefinedSymbol);
        return;
    }
    rejectExternal(as);
    bool nonZero = !e.result.value.isZero();
    closeBlockIfFalse(as, nonZero == trueWhenNonZero);
}

// IFDEF and IFNDEF: a name counts as defined only on and after its line, so
// that both passes give the same answer.
void definedTest(Assembler& as, bool trueWhenDefined) {
    if (!openBlock(as)) return;
    ExprState& e = as.expr;
    e.slot(1).forward = false;
    e.quietUndefined = true;
    evalPlain(as);
    e.quietUndefined = false;
    bool defined = as.symbols.found && !e.slot(1).forward;
    closeBlockIfFalse(as, defined == trueWhenDefined);
}

// IFEXT and IFNEXT: an operand without a known symbol never skips.
void externalTest(Assembler& as, bool trueWhenExternal) {
    if (!openBlock(as)) return;
    as.symbols.found = false;
    evalPlain(as);
    bool external = as.expr.slot(1).external;
    closeBlockIfFalse(as, !as.symbols.found || external == trueWhenExternal);
}

void relocatableTest(Assembler& as, bool trueWhenRelocatable) {
    if (!openBlock(as)) return;
    as.symbols.found = false;
    evalPlain(as);
    closeBlockIfFalse(as, isRelocatable(as) == trueWhenRelocatable);
}

// Two quoted strings, 'one','two': the comma is the first one on the line and
// the second string starts at the next quote. Leaves the scan behind the second
// string when they are equal.
bool sameQuoted(Assembler& as) {
    LineState& line = as.line;
    int comma = line.scanPtr + 1;
    while (line.at(comma) != ',' && line.at(comma) != '\n') ++comma;
    int second = comma;
    while (line.at(second) != '\'' && line.at(second) != '\n') ++second;
    if (line.at(second) != '\'') {
        reportError(as, ErrorCode::SyntaxError);
        return false;
    }
    int a = line.scanPtr + 1, b = second + 1;
    while (line.at(a) != '\'' && line.at(a) != '\n' && line.at(a) == line.at(b)) ++a, ++b;
    if (line.at(a) != '\'' || line.at(b) != '\'') return false;
    line.scanPtr = b + 1;
    return true;
}

// Two unquoted strings, one,two: each ends at a list delimiter.
bool samePlain(Assembler& as) {
    LineState& line = as.line;
    int comma = line.scanPtr;
    while (line.at(comma) != ',' && line.at(comma) != '\n') ++comma;
    if (line.at(comma) != ',') {
        reportError(as, ErrorCode::SyntaxError);
        return false;
    }
    int b = comma + 1;
    while (isBlank(line.at(b))) ++b;
    int a = line.scanPtr;
    for (;;) {
        bool endA = isListDelimiterAt(line, a), endB = isListDelimiterAt(line, b);
        if (endA || endB) {
            if (!(endA && endB)) return false;
            line.scanPtr = b;
            return true;
        }
        if (line.at(a) != line.at(b)) return false;
        ++a, ++b;
    }
}

void stringTest(Assembler& as, bool trueWhenSame) {
    if (!openBlock(as)) return;
    LineState& line = as.line;
    bool same = line.cur() == '\'' ? sameQuoted(as) : samePlain(as);
    if (!same)
        while (line.cur() != '\n') ++line.scanPtr;
    closeBlockIfFalse(as, same == trueWhenSame);
}

bool argumentEnds(char c) { return c == ';' || c == '*' || c == '\n'; }

// Whether argument n of the running macro call is there and not empty; for
// n = 0 whether the call has no arguments at all.
bool argumentPresent(const Assembler& as, unsigned n) {
    const std::string& text = as.macros.frame.argumentText;
    const char open = as.macros.delimiterOpen, close = as.macros.delimiterClose;
    size_t p = 0;
    auto ch = [&](size_t i) { return i < text.size() ? text[i] : '\n'; };
    unsigned count = 0;
    bool nonEmpty = false;
    for (;;) {
        while (isBlank(ch(p))) ++p;
        if (argumentEnds(ch(p))) break;
        ++count;
        nonEmpty = ch(p) != ',';
        if (count == n) break;
        while (ch(p) != ',' && !argumentEnds(ch(p))) {
            if (open != 0 && ch(p) == open) {
                while (ch(p) != close && ch(p) != '\n') ++p;
                if (ch(p) == '\n') break;
            }
            ++p;
        }
        if (ch(p) != ',') {
            nonEmpty = false;
            break;
        }
        ++p;
    }
    if (n == 0) return count == 0;
    return count == n && nonEmpty;
}

void argumentTest(Assembler& as, bool trueWhenPresent) {
    if (!openBlock(as)) return;
    evalUnsigned8(as);
    bool present = argumentPresent(as, as.expr.result.value.byte(0));
    closeBlockIfFalse(as, present == trueWhenPresent);
}

void markBlockEdge(Assembler& as) {
    LineState::Flags& f = as.line.flags;
    f.showCondDepth = true;
    f.listNoAddress = true;
    if (!as.listing.listSkippedLines) f.suppressLineListing = true;
}

} // namespace

namespace dir {

void ifNonZero(Assembler& as) { valueTest(as, true); }
void ifZero(Assembler& as) { valueTest(as, false); }
void ifDefined(Assembler& as) { definedTest(as, true); }
void ifNotDefined(Assembler& as) { definedTest(as, false); }
void ifExternal(Assembler& as) { externalTest(as, true); }
void ifNotExternal(Assembler& as) { externalTest(as, false); }
void ifRelocatable(Assembler& as) { relocatableTest(as, true); }
void ifAbsolute(Assembler& as) { relocatableTest(as, false); }
void ifSame(Assembler& as) { stringTest(as, true); }
void ifDifferent(Assembler& as) { stringTest(as, false); }
void ifArgument(Assembler& as) { argumentTest(as, true); }
void ifNoArgument(Assembler& as) { argumentTest(as, false); }

void elseBlock(Assembler& as) {
    markBlockEdge(as);
    CondState& c = as.cond;
    // Only the ELSE of a block opened while assembling switches anything.
    if (c.condActiveDepth != c.condDepth) return;
    if (c.skipping())
        c.popSkip();
    else
        c.pushSkip();
}

void endBlock(Assembler& as) {
    markBlockEdge(as);
    CondState& c = as.cond;
    if (c.condActiveDepth == c.condDepth) {
        c.popSkip();
        --c.condActiveDepth;
    }
    --c.condDepth;
    if (c.condDepth < 0 && as.settings.diagnostics) noteStrayEnd(as);
    if (c.condDepth & 0x80) reportError(as, ErrorCode::ConditionalUnbalance, as.line.operationStart);
}

} // namespace dir

} // namespace v6809
