#include "assembler/LineLoop.h"

#include "core/Assembler.h"
#include "core/ConsoleReply.h"
#include "cpu6809/Cpu.h"
#include "directives/DirectiveTable.h"
#include "source/CharClass.h"

#include <algorithm>

namespace v6809 {

namespace {

enum class Next { Operation, EndCheck, Listing };

// The start of every line: nothing of the previous line may leak into it.
void resetLineState(Assembler& as) {
    as.line.resetLine();
    as.source.lineCut = false;
    as.object.resetLine();
    as.expr.resetLine();
    as.symbols.resetLine();
    as.macros.resetLine();
    as.cpu.resetLine();
}

void accountPreviousLine(Assembler& as) {
    LineState& line = as.line;
    // Code marks its section used in both passes: a later ORG then moves the
    // location and leaves the section's origin alone in pass 2 as well.
    if (line.codeCount != 0) line.sectionUsed = true;
    if (as.run.passNumber == 1)
        addToValue(line.sectionByteCount, line.codeCount);
    else
        writeLineRecords(as);
}

bool stopsWord(char c) { return c == '\t' || c == '\n' || c == ';' || c == ' '; }

// Stores a character of a label or operation word while the word still fits.
void storeWordChar(LineState& line, int& stored, char c) {
    if (stored < LineState::kNameLimit) line.symbolWork[static_cast<size_t>(stored++)] = c;
}

// The label field; returns where the line goes on.
Next labelField(Assembler& as) {
    LineState& line = as.line;
    char c = line.at(0);
    int stored = 0;
    line.symbolWork.fill(0);
    if (isBlank(c)) {
        skipBlanks(line);
        for (;;) {
            char ch = line.cur();
            if (ch == ':') {
                ++line.scanPtr;
                defineLabel(as);
                return Next::Operation;
            }
            if (ch == '\n' || ch == ';' || ch == '*' || isBlank(ch)) {
                // An indented word is a label only with a colon.
                line.scanPtr = line.lineStart;
                return Next::Operation;
            }
            storeWordChar(line, stored, ch);
            ++line.scanPtr;
            if (stored == LineState::kNameLimit) {
                while (!stopsWord(line.cur())) ++line.scanPtr;
                if (line.at(line.scanPtr - 1) == ':') {
                    defineLabel(as);
                } else {
                    line.scanPtr = line.lineStart;
                }
                return Next::Operation;
            }
        }
    }
    switch (c) {
    case '.': return Next::Operation;
    case '\n': line.flags.listNoAddress = true; return Next::EndCheck;
    case '*':
    case ';':
        line.flags.listNoAddress = true;
        line.scanPtr = line.lineStart;
        return Next::Listing;
    default: break;
    }
    for (;;) {
        char ch = line.cur();
        if (isBlank(ch) || ch == '\n') break;
        if (ch == ':') {
            ++line.scanPtr;
            break;
        }
        storeWordChar(line, stored, ch);
        ++line.scanPtr;
        if (stored == LineState::kNameLimit) {
            while (line.cur() != ':' && !stopsWord(line.cur())) ++line.scanPtr;
            if (line.cur() == ':') ++line.scanPtr;
            break;
        }
    }
    defineLabel(as);
    return Next::Operation;
}

bool dispatch(Assembler& as) {
    if (as.cond.skipping()) return lookupDirective(as);
    if (as.macros.macrosFirst) return tryMacroCall(as) || lookupMnemonic(as) || lookupDirective(as);
    return lookupMnemonic(as) || tryMacroCall(as) || lookupDirective(as);
}

// The operation field and its dispatch; returns where the line goes on.
Next operationField(Assembler& as) {
    LineState& line = as.line;
    skipBlanks(line);
    char c = line.cur();
    if (c == '\n') return Next::Listing;
    if (c == '*' || c == ';') {
        line.flags.listNoAddress = true;
        return Next::Listing;
    }
    line.symbolWork.fill(0);
    int stored = 0;
    for (;;) {
        char ch = line.cur();
        if (ch == '\n') break;
        if (isBlank(ch) || ch == ';') {
            ++line.scanPtr;
            break;
        }
        storeWordChar(line, stored, ch);
        ++line.scanPtr;
        if (stored == LineState::kNameLimit) {
            while (!stopsWord(line.cur())) ++line.scanPtr;
            break;
        }
    }
    std::copy_n(line.symbolWork.begin(), line.operationText.size(), line.operationText.begin());
    skipBlanks(line);
    line.operandStart = line.scanPtr;
    for (char& ch : line.symbolWork) {
        if (ch == '\0') break;
        ch = toUpperChar(ch);
    }

    if (dispatch(as)) {
        if (line.flags.codeOverflow) reportError(as, ErrorCode::LineCodeOverflow);
        return Next::EndCheck;
    }
    if (as.cond.skipping()) {
        line.flags.listNoAddress = true;
        line.flags.relaxedEndCheck = true;
    } else if (!switchToNamedSection(as)) {
        reportError(as, ErrorCode::IllegalMnemonic);
    }
    return Next::EndCheck;
}

void endOfOperandCheck(Assembler& as) {
    LineState& line = as.line;
    if (line.flags.relaxedEndCheck && !isOperandEnd(line.cur()) && line.scanPtr > 0) {
        --line.scanPtr;
        if (!isOperandEnd(line.cur())) reportError(as, ErrorCode::ExtraCharacters);
    }
    if (!isOperandEnd(line.cur())) reportError(as, ErrorCode::ExtraCharacters);
}

bool lineIsListed(const Assembler& as) {
    const LineState::Flags& f = as.line.flags;
    // Quiet mode leaves pass-1 errors to pass 2, unless this line ends the run.
    if (f.errorFlag && as.run.passNumber == 1 && (!as.settings.quietMode || as.run.fatalFlag)) return true;
    if (f.errorFlag && as.run.passNumber == 2) return true;
    return !f.suppressLineListing && (f.forceLineListing || as.settings.listingDestinations != 0) &&
           (!as.cond.skipping() || as.listing.listSkippedLines);
}

void appendErrorLine(std::string& out, ErrorCode code) {
    out += "        ***** ";
    out += errorMessage(code);
    out += " *****\n";
}

void noteOrigin(Assembler& as, bool fromExpansion) {
    const SourceStack& s = as.source;
    LineOrigin& o = as.source.origin;
    if (fromExpansion) {
        const ExpansionFrame& f = as.macros.frame;
        o = {f.callFile, f.callLine, f.macroName};
    } else if (s.lineFromInclude) {
        o = {s.includeName, s.includeLine, {}};
    } else {
        o = {as.settings.inputName, s.mainLine, {}};
    }
}

// --diagnostics: FILE:LINE: error: MESSAGE, the form editors jump to.
void writeDiagnostic(Assembler& as, const LineOrigin& o, ErrorCode code) {
    std::string text = o.file;
    text.append(":").append(std::to_string(o.line)).append(": error: ").append(errorMessage(code));
    if (!o.macro.empty()) text.append(" (in expansion of ").append(o.macro).append(")");
    text.push_back('\n');
    as.platform.writeError(text);
}

void listLine(Assembler& as) {
    LineState& line = as.line;
    ListingWriter& w = as.listing;
    formatLineNumber(as);
    formatAddress(as);
    line.flags.moreCodeBytes = false;
    int budget = ListingWriter::kCodeField;
    if (line.flags.showCondDepth) {
        w.listingLine += '[';
        appendHexByte(w.listingLine, static_cast<unsigned>(as.cond.condDepth) & 0xFF);
        w.listingLine += ']';
        w.listingLine.append(12, ' ');
        budget = 0;
    }
    formatCodeBytes(as, budget);
    const char* text = line.lineBuffer.data() + line.lineStart;
    const char* end = std::find(text, text + (LineState::kLineSize - line.lineStart), '\n');
    w.listingLine.append(text, end);
    w.listingLine += '\n';
    if (line.flags.errorFlag) {
        appendErrorLine(w.listingLine, line.flags.error);
        ++as.run.errorCount;
        if (as.settings.diagnostics && as.run.passNumber == 2)
            writeDiagnostic(as, as.source.origin, line.flags.error);
    }
    emitListingLine(as, w.listingLine);
}

// After a pass-2 error line the operator acknowledges it at the console,
// unless the listing goes to paper anyway.
void pauseAfterError(Assembler& as) {
    Settings& s = as.settings;
    if (as.run.passNumber != 2 || !as.line.flags.errorFlag) return;
    if (s.listingDestinations & dest::PrinterOrDisk) return;
    if (s.listingMode != ListingMode::None && s.listingMode != ListingMode::Full) return;
    std::string ignored;
    readConsoleLine(as, ignored); // the end of input just lets the assembly go on
    s.listingDestinations = dest::Terminal;
}

// Returns false when the pass must end.
bool assembleOneLine(Assembler& as) {
    LineState& line = as.line;
    accountPreviousLine(as);
    if (as.run.fatalFlag) return false;
    resetLineState(as);

    bool fromExpansion = as.macros.macroExpanding && nextExpansionLine(as);
    if (!fromExpansion) {
        readSourceLine(as);
        if (as.source.sourceEnded) return false;
    }
    if (as.settings.diagnostics) noteOrigin(as, fromExpansion);
    if (as.run.fatalFlag) return false;

    line.scanPtr = 0;
    ++as.run.lineCount;
    as.listing.listingLine.clear();
    if (line.commentBlockEnds) {
        line.commentBlockEnds = false;
        line.inCommentBlock = false;
    }
    line.lineStart = 0;
    if (as.source.lineCut) reportError(as, ErrorCode::LineTooLong);

    pageStep(as);
    if (as.console.stopped()) return false;

    Next next = Next::Operation;
    if (as.macros.macroDefining) {
        recordBodyLine(as);
        next = Next::EndCheck;
    } else {
        updateLocationSymbol(as);
        if (line.inCommentBlock) {
            const char* text = line.lineBuffer.data();
            const char* end = std::find(text, text + LineState::kLineSize, '\n');
            if (std::find(text, end, line.commentDelimiter) != end) line.commentBlockEnds = true;
            line.flags.listNoAddress = true;
            line.scanPtr = line.lineStart;
            next = Next::Listing;
        } else {
            next = labelField(as);
            if (next == Next::Operation) next = operationField(as);
        }
    }
    if (next == Next::EndCheck) endOfOperandCheck(as);

    if (!lineIsListed(as)) {
        addToValue(line.locationCounter, line.codeCount);
        return true;
    }
    listLine(as);
    pauseAfterError(as);
    if (line.flags.moreCodeBytes) {
        if (line.flags.lineIsData && !as.listing.listAllDataBytes) {
            addToValue(line.locationCounter, line.flags.bytesNotShown);
        } else {
            listContinuationLines(as);
            if (as.console.stopped()) return false;
        }
    }
    return true;
}

void endOfPassError(Assembler& as, ErrorCode code) {
    if (as.run.passNumber == 1 && as.settings.quietMode) return;
    std::string text;
    appendErrorLine(text, code);
    as.line.flags.errorFlag = true; // shown on the terminal whatever the destinations
    emitListingLine(as, text);
    as.line.flags.errorFlag = false;
    ++as.run.errorCount;
    if (as.settings.diagnostics && as.run.passNumber == 2)
        writeDiagnostic(as, {as.settings.inputName, as.source.mainLine, {}}, code);
}

} // namespace

void assembleLines(Assembler& as) {
    while (assembleOneLine(as) && !as.run.fatalFlag) {
    }
    if (as.console.stopped()) return;
    if (as.cond.condDepth != 0)
        endOfPassError(as, ErrorCode::ConditionalUnbalance);
    else if (as.macros.macroDefining || as.macros.macroExpanding)
        endOfPassError(as, ErrorCode::MissingEndm);
}

} // namespace v6809
