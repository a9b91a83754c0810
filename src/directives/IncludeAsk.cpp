#include "core/Assembler.h"
#include "core/ConsoleReply.h"
#include "core/Diagnostics.h"
#include "directives/Directives.h"
#include "directives/OperandWords.h"
#include "source/CharClass.h"

namespace v6809 {

namespace dir {

// INCLUDE name: the name as written, up to a field delimiter; the line holds
// less than a path. Include files nest; a file that is being read already
// cannot be included again.
void include(Assembler& as) {
    LineState& line = as.line;
    if (as.source.includeDepth >= SourceStack::kMaxIncludeDepth) {
        reportError(as, ErrorCode::IllegalNestedInclude);
        return;
    }
    std::string name = fileNameOperand(line);
    pinLineOrigin(as); // the new file may take the place of the one this line came from
    ErrorCode refused = ErrorCode::None;
    switch (openInclude(as, name)) {
    case IncludeOpen::Opened: return;
    case IncludeOpen::NotFound: refused = ErrorCode::NonExistentIncludeFile; break;
    case IncludeOpen::AlreadyOpen:
    case IncludeOpen::TooDeep: refused = ErrorCode::IllegalNestedInclude; break;
    }
    if (ErrorDetail* d = reportError(as, refused, line.operandStart)) d->subject = name;
}

// label ASK question: the label takes the answer's digit value. The question is
// asked in pass 1 only; the answers on the command line come first.
void ask(Assembler& as) {
    LineState& line = as.line;
    SymbolTable& t = as.symbols;
    line.flags.listValue = true;
    line.flags.listNoAddress = true;
    if (!t.labelOnLine || t.labelRecord == nullptr || t.labelRecord == t.locationSymbol) {
        reportError(as, ErrorCode::MissingLabel, line.operationStart);
        return;
    }
    SymbolRecord& label = *t.labelRecord;
    if (as.run.passNumber == 2) {
        line.flags.listedValue = Value80::fromWide(label.value.byte(0));
        line.flags.relaxedEndCheck = true;
        return;
    }
    std::string question;
    while (line.cur() != '\n') question.push_back(line.lineBuffer[static_cast<size_t>(line.scanPtr++)]);
    as.platform.writeOut(question + " ");
    Settings& s = as.settings;
    char answer = '\n';
    if (s.nextAskAnswer < s.askAnswers.size()) {
        const std::string& given = s.askAnswers[s.nextAskAnswer++];
        answer = given.empty() ? '\n' : given[0];
        as.platform.writeOut(std::string(1, answer) + "\n");
    } else {
        std::string reply;
        readConsoleLine(as, reply); // the end of input is an empty answer
        if (!reply.empty()) answer = reply[0];
    }
    uint8_t value = static_cast<uint8_t>(answer - '0');
    label.value = Value80::fromWide(value);
    label.segment = 0;
    label.flags = static_cast<uint8_t>((label.flags & ~symflag::Relocatable) | symflag::Equ);
    line.flags.listedValue = label.value;
}

} // namespace dir

} // namespace v6809
