// Every documented opcode of the 6809, one instruction at a time: results,
// condition codes, memory and cycles worked out by hand from the datasheet's
// definitions. The base state is A=11 B=22 DP=00 CC=00 X=2000 Y=3000 U=4000
// S=5000, code at $1000.
#include "SimVectorTable.h"
#include "SimVectors.h"
#include "isa/Opcodes.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace v6809;
using namespace v6809::test;

namespace {

TEST(SimCpu, ReadModifyWrite) { runVectors(kReadModifyWrite); }
TEST(SimCpu, RowOne) { runVectors(kRow1); }
TEST(SimCpu, Branches) { runVectors(kBranches); }
TEST(SimCpu, RowThree) { runVectors(kRow3); }
TEST(SimCpu, AccumulatorA) { runVectors(kAccumulatorA); }
TEST(SimCpu, AccumulatorB) { runVectors(kAccumulatorB); }
TEST(SimCpu, WordRegisters) { runVectors(kWordRegisters); }
TEST(SimCpu, PageTwo) { runVectors(kPage2); }
TEST(SimCpu, PageThree) { runVectors(kPage3); }
TEST(SimCpu, IndexedForms) { runVectors(kIndexedForms); }

// The tables above hold at least one vector for every documented opcode.
TEST(SimCpu, EveryOpcodeHasAVector) {
    std::set<unsigned> seen;
    for (const auto* table : kVectorTables)
        for (const Vector& v : *table) {
            bool prefixed = v.code[0] == 0x10 || v.code[0] == 0x11;
            seen.insert(prefixed ? unsigned{v.code[0]} << 8 | v.code[1] : v.code[0]);
        }
    for (const isa::Opcode& op : isa::kOpcodeList)
        EXPECT_EQ(seen.count(unsigned{op.page} << 8 | op.code), 1u) << op.mnemonic << " " << int(op.code);
}

} // namespace
