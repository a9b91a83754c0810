#pragma once
// An assembler context driven line by line, for the symbol and expression tests.
#include "core/Assembler.h"
#include "directives/DirectiveTable.h"
#include "expr/Expr.h"
#include "platform/MemoryPlatform.h"
#include "symbols/SymbolLookup.h"

#include <algorithm>
#include <memory>
#include <string>

namespace v6809::test {

struct Env {
    MemoryPlatform platform;
    std::unique_ptr<Assembler> owned = std::make_unique<Assembler>(platform);
    Assembler& as = *owned;

    Env() {
        as.run.passNumber = 1;
        as.symbols.startFirstPass();
        as.localLabels.startPass(1);
    }

    void secondPass() {
        as.run.passNumber = 2;
        as.symbols.startSecondPass();
        as.localLabels.startPass(2);
        as.run.lineCount = 0;
    }

    // Makes `text` the current line, numbered `number`, with the scan at its start.
    void line(const std::string& text, uint16_t number = 1) {
        as.line.resetLine();
        as.expr.resetLine();
        as.symbols.resetLine();
        std::string t = text.substr(0, LineState::kLineSize - 1) + "\n";
        std::copy(t.begin(), t.end(), as.line.lineBuffer.begin());
        as.line.scanPtr = as.line.lineStart = as.line.operandStart = 0;
        as.run.lineCount = number;
        updateLocationSymbol(as);
    }

    // Defines `name` on line `number` at `location`, as the line loop would for a
    // label in the first column followed by `operation`.
    void define(const std::string& name, uint16_t number, uint64_t location = 0,
                const std::string& operation = "") {
        line(name + " " + operation, number);
        as.line.locationCounter = Value80::fromWide(location);
        updateLocationSymbol(as);
        size_t n = std::min<size_t>(name.size(), LineState::kNameLimit);
        as.line.scanPtr = static_cast<int>(n);
        // The operation word as the line loop stores it, upper-cased.
        std::string word = operation.substr(0, operation.find_first_of(" \t;"));
        as.line.symbolWork.fill(0);
        for (size_t i = 0; i < word.size() && i < LineState::kNameLimit; ++i)
            as.line.symbolWork[i] = toUpperChar(word[i]);
        defineLabel(as, std::string_view(as.line.lineBuffer.data(), n), operationLabelEffect(as));
    }

    struct Eval {
        bool ok;
        Value80 value;
        ErrorCode error;
    };
    // Evaluates `text` as an operand on line `number`.
    template <typename F = bool (*)(Assembler&)>
    Eval eval(const std::string& text, F entry = evaluate, uint16_t number = 1) {
        line(text, number);
        bool ok = entry(as);
        return {ok, as.expr.result.value, as.line.flags.errorFlag ? as.line.flags.error : ErrorCode::None};
    }
};

inline Value80 v80(Value80::Wide w) { return Value80::fromWide(w); }
inline Value80 neg80(int64_t n) { return Value80::fromSigned(-n); }

} // namespace v6809::test
