#pragma once
// The whole state of one assembly. Handlers take it as their only argument,
// so that many assemblies can run one after another in one process.
#include "core/DiagnosticState.h"
#include "core/RunState.h"
#include "cpu6809/Cpu.h"
#include "directives/Conditional.h"
#include "directives/Sections.h"
#include "expr/ExprState.h"
#include "listing/ListingWriter.h"
#include "listing/OperatorConsole.h"
#include "macros/MacroState.h"
#include "object/ObjectWriter.h"
#include "platform/Platform.h"
#include "source/LineState.h"
#include "source/SourceInput.h"
#include "symbols/LocalLabels.h"
#include "symbols/SymbolTable.h"

namespace v6809 {

struct Assembler {
    explicit Assembler(Platform& p) : platform(p) {}
    Assembler(const Assembler&) = delete;
    Assembler& operator=(const Assembler&) = delete;

    Platform& platform;
    RunState run;
    Settings settings;
    LineState line;
    SourceStack source;
    SymbolTable symbols;
    LocalLabelList localLabels;
    ExprState expr;
    CpuState cpu;
    CondState cond;
    SectionTable sections;
    MacroState macros;
    ObjectWriter object;
    ListingWriter listing;
    OperatorConsole console;
    DiagnosticState diag;
};

} // namespace v6809
