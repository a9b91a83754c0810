// Evaluates arbitrary operand text twice, by evaluate with its shortcuts and
// by evaluateGeneral with the stacks alone: both must give the same value,
// the same facts about the operand, the same scan position and the same
// error. A difference stops the fuzzer.
//
// The first byte chooses the setting: bit 0 pass 2, bit 1 RADIX 16, bit 2
// SPACES, bit 3 a local-label character that is a digit, bit 4 Motorola's
// constants and operator order; the rest is the operand, up to its first
// line feed.
#include "AsmEnv.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace v6809;

void defineSymbols(test::Env& env) {
    env.define("LAB", 1, 0x1234);
    env.define("lab_2", 2, 0x20);
    env.define("EXT", 3, 0);
    env.as.symbols.labelRecord->flags = symflag::Relocatable | symflag::External;
    env.define("BACH", 4, 0x40);
    env.define("?1", 4, 0x44);
    env.define("LATER", 9, 0x90);
}

struct Outcome {
    bool ok;
    ErrorCode error;
    int stop;
    ExprResult result;
    OperandToken slot;
    int terms;
    bool plainString;
};

Outcome run(test::Env& env, const std::string& operand, bool (*entry)(Assembler&)) {
    test::Env::Eval e = env.eval(operand, entry, 5);
    const ExprState& s = env.as.expr;
    return {e.ok, e.error, env.as.line.scanPtr, s.result, s.slots[1], s.termCounter, s.plainString};
}

bool same(const Outcome& a, const Outcome& b) {
    const OperandToken &s = a.slot, &t = b.slot;
    return a.ok == b.ok && a.error == b.error && a.stop == b.stop && a.result.value == b.result.value &&
           a.result.negative == b.result.negative && a.result.complemented == b.result.complemented &&
           a.result.hadOperator == b.result.hadOperator && a.result.segment == b.result.segment &&
           a.terms == b.terms && a.plainString == b.plainString && s.external == t.external &&
           s.relocatable == t.relocatable && s.forward == t.forward && s.directPage == t.directPage &&
           s.lowByte == t.lowByte && s.highByte == t.highByte && s.externNumber == t.externNumber &&
           s.sectionNumber == t.sectionNumber;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t setting = data[0];
    std::string operand(reinterpret_cast<const char*>(data + 1), size - 1);
    operand = operand.substr(0, operand.find('\n'));
    test::Env env;
    if (setting & 0x08) env.as.localLabels.localLabelChar = '1';
    defineSymbols(env);
    if (setting & 0x01) {
        env.secondPass();
        defineSymbols(env);
    }
    env.as.expr.defaultRadix = (setting & 0x02) ? 16 : 0;
    env.as.expr.spaces = (setting & 0x04) != 0;
    env.as.settings.syntax.charConstants = env.as.settings.syntax.leftToRight = (setting & 0x10) != 0;
    Outcome fast = run(env, operand, evaluate);
    Outcome general = run(env, operand, evaluateGeneral);
    if (!same(fast, general)) __builtin_trap();
    return 0;
}
