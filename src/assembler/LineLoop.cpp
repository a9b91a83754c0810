#include "assembler/LineLoop.h"

#include "core/Assembler.h"
#include "core/ConsoleReply.h"
#include "cpu6809/Cpu.h"
#include "directives/DirectiveTable.h"
#include "source/CharClass.h"
#include "source/LineRead.h"
#include "symbols/SymbolLookup.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace v6809 {

namespace {

enum class Next { Operation, EndCheck, Listing };

// The per-line state of every subsystem, cleared at the start of every line:
// nothing of one line leaks into the next. The object's queues were emptied
// when the previous line was accounted for.
void resetLineStates(Assembler& as) {
    as.line.resetLine();
    as.expr.resetLine();
    as.symbols.resetLine();
    as.macros.resetLine();
    as.cpu.resetLine();
}

// A line's code count added to an 80-bit counter: as addToValue, but the
// count is never negative, so the addition needs no sign extension.
// Done on the two 64-bit halves, which GCC otherwise moves through the stack.
void addCount(Value80& value, int count) {
    static_assert(Value80::kMask == (static_cast<Value80::Wide>(1) << 80) - 1);
    uint64_t low = static_cast<uint64_t>(value.bits);
    uint64_t sum = low + static_cast<uint32_t>(count);
    // Without a carry out of the low half, the high half stays as it is.
    if (sum >= low) [[likely]] {
        value.bits = (value.bits >> 64) << 64 | sum;
        return;
    }
    uint64_t high = (static_cast<uint64_t>(value.bits >> 64) + 1) & 0xFFFF; // bits 64 to 79
    value.bits = static_cast<Value80::Wide>(high) << 64 | sum;
}

void accountPreviousLine(Assembler& as) {
    LineState& line = as.line;
    // Code marks its section used in both passes: a later ORG then moves the
    // location and leaves the section's origin alone in pass 2 as well.
    if (as.run.passNumber == 2) {
        writeLineRecords(as); // which also empties the object's queues
        if (line.codeCount != 0) line.sectionUsed = true;
        return;
    }
    as.object.resetLine();
    if (line.codeCount != 0) {
        line.sectionUsed = true;
        addCount(line.sectionByteCount, line.codeCount);
    }
}

// What ends a word of the label field: an indented word that may be a label,
// a label in the first column, and such a label after its 33rd character.
// The operation word ends at a field delimiter.
constexpr CharSet kEndsIndented = CharSet::of(":\n;* \t");
constexpr CharSet kEndsLabel = CharSet::of(" \t\n:");
constexpr CharSet kEndsLongLabel = kFieldDelimiter | CharSet::of(":");

// The position of the first character from `start` that belongs to Set, but
// no further than a name's length. The line feed that ends every line stops
// the scan within the line.
template <const CharSet& Set> int wordEnd(const LineState& line, int start) {
    return std::min(findInLine<Set>(line, start), start + LineState::kNameLimit);
}

// The operation word from `start`, up to the field delimiter that ends it but
// no further than a name's length: into the operation text as written, and
// into the name work area upper-cased, the rest of both NUL. (What reads the
// word stops at a NUL it may hold.) Returns where the word ends. A character
// at a time: the word is mostly three or four characters long.
int storeOperationWord(LineState& line, int start) {
    static_assert(LineState::kNameLimit == std::tuple_size_v<decltype(line.operationText)> + 1);
    const char* text = line.lineBuffer.data() + start;
    char* written = line.operationText.data();
    char* work = line.symbolWork.data();
    line.symbolWork.fill('\0');
    line.operationText.fill('\0');
    size_t n = 0;
    for (; n + 1 < LineState::kNameLimit && !kFieldDelimiter.has(text[n]); ++n) {
        written[n] = text[n];
        work[n] = toUpperChar(text[n]);
    }
    // The 33rd character is kept in the name work area only.
    if (n + 1 == LineState::kNameLimit && !kFieldDelimiter.has(text[n])) {
        work[n] = toUpperChar(text[n]);
        ++n;
    }
    return start + static_cast<int>(n);
}

// The label field; returns where the line goes on, and the label's text (as
// many characters as a label keeps), empty when there is none. The line feed
// that ends every line stops each scan here and in the operation field.
Next labelField(Assembler& as, std::string_view& label) {
    LineState& line = as.line;
    const char* text = line.lineBuffer.data();
    char c = text[0];
    if (isBlank(c)) {
        int start = blanksEnd(line, 0);
        int p = wordEnd<kEndsIndented>(line, start);
        line.scanPtr = start;
        if (p - start < LineState::kNameLimit) {
            // An indented word is a label only with a colon.
            if (text[p] == ':') {
                label = std::string_view(text + start, static_cast<size_t>(p - start));
                line.scanPtr = p + 1;
            }
            return Next::Operation;
        }
        p = findInLine<kFieldDelimiter>(line, p);
        if (text[p - 1] == ':') {
            label = std::string_view(text + start, LineState::kNameLimit);
            line.scanPtr = p;
        } else {
            line.scanPtr = line.lineStart;
        }
        return Next::Operation;
    }
    switch (c) {
    case '.': return Next::Operation;
    case '\n':
        // Nothing follows the line start: no operand to check.
        line.flags.listNoAddress = true;
        return Next::Listing;
    case '*':
    case ';':
        line.flags.listNoAddress = true;
        line.scanPtr = line.lineStart;
        return Next::Listing;
    default: break;
    }
    // A label in the first column.
    int p = wordEnd<kEndsLabel>(line, 0);
    label = std::string_view(text, static_cast<size_t>(p));
    if (p == LineState::kNameLimit) {
        p = findInLine<kEndsLongLabel>(line, p);
        if (text[p] == ':') ++p;
    } else if (text[p] == ':') {
        ++p;
    }
    line.scanPtr = p;
    return Next::Operation;
}

bool dispatch(Assembler& as) {
    if (as.cond.skipping()) return lookupDirective(as);
    if (as.macros.macrosFirst) return tryMacroCall(as) || lookupMnemonic(as) || lookupDirective(as);
    return lookupMnemonic(as) || tryMacroCall(as) || lookupDirective(as);
}

// The operation field and its dispatch, and the label defined once its
// operation is known; returns where the line goes on.
Next operationField(Assembler& as, std::string_view label) {
    LineState& line = as.line;
    const char* text = line.lineBuffer.data();
    int start = blanksEnd(line, line.scanPtr);
    line.scanPtr = start;
    char c = text[start];
    if (c == '\n' || c == '*' || c == ';') {
        if (c != '\n') line.flags.listNoAddress = true;
        if (!label.empty()) defineLabel(as, label, LabelEffect::Location);
        return Next::Listing;
    }
    int p = storeOperationWord(line, start);
    if (!label.empty()) {
        // The directive the word names decides what the label becomes, when
        // it names it whole: a word that holds a NUL names none here.
        LabelEffect effect = operationLabelEffect(as);
        const char* word = line.symbolWork.data();
        if (effect != LabelEffect::Location &&
            std::find(word, word + (p - start), '\0') != word + (p - start))
            effect = LabelEffect::Location;
        defineLabel(as, label, effect);
    }
    if (p - start == LineState::kNameLimit) {
        p = findInLine<kFieldDelimiter>(line, p);
    } else if (text[p] != '\n') {
        ++p; // the blank or ";" after the word
    }
    line.scanPtr = line.operandStart = blanksEnd(line, p);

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
    if (isOperandEnd(line.cur())) return; // the usual case
    if (line.flags.relaxedEndCheck && line.scanPtr > 0) {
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
    // Without a listing only a forced line is listed: that test first.
    return (f.forceLineListing || as.settings.listingDestinations != 0) && !f.suppressLineListing &&
           (!as.cond.skipping() || as.listing.listSkippedLines);
}

void appendErrorLine(std::string& out, ErrorCode code) {
    out += "        ***** ";
    out += errorMessage(code);
    out += " *****\n";
}

void noteOrigin(Assembler& as, bool fromExpansion) {
    LineOrigin& o = as.source.origin;
    if (fromExpansion) {
        const ExpansionFrame& f = as.macros.frame;
        o = {f.callFile, f.callLine, f.macroName};
    } else {
        const SourceFile& f = as.source.lineFile();
        o = {f.name, f.line, {}};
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

// Out of line: a run without a listing lists hardly a line.
[[gnu::noinline]] void listLine(Assembler& as) {
    LineState& line = as.line;
    ListingWriter& w = as.listing;
    line.flags.moreCodeBytes = false;
    formatLineHead(as); // built only for a line that is listed
    // The text and its line feed; a line cut at the buffer's end gets one.
    const char* text = line.lineBuffer.data();
    w.listingLine.append(text + line.lineStart, text + findInLine<kLineFeed>(line, line.lineStart));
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
// unless the listing goes to paper anyway. Only a person at a terminal who has
// not asked for quiet is waited for: under make or with a pipe the run goes on
// with the destinations it had.
void pauseAfterError(Assembler& as) {
    Settings& s = as.settings;
    if (as.run.passNumber != 2 || !as.line.flags.errorFlag) return;
    if (s.listingDestinations & dest::PrinterOrDisk) return;
    if (s.listingMode != ListingMode::None && s.listingMode != ListingMode::Full) return;
    if (s.quietMode || !as.platform.personAtTerminal()) return;
    std::string ignored;
    readConsoleLine(as, ignored); // the end of input just lets the assembly go on
    s.listingDestinations = dest::Terminal;
}

// Returns false when the pass must end.
bool assembleOneLine(Assembler& as) {
    LineState& line = as.line;
    accountPreviousLine(as);
    if (as.run.fatalFlag) return false;
    resetLineStates(as);

    // Reading a line never ends the run; the loop looks at the fatal flag after every line.
    bool fromExpansion = as.macros.macroExpanding && nextExpansionLine(as);
    if (!fromExpansion) {
        if (!readSourceLine(as)) return false;
    }
    if (as.settings.diagnostics) noteOrigin(as, fromExpansion);

    line.scanPtr = 0; // lineStart, which no line moves
    ++as.run.lineCount;
    // Only reading sets the mark, and it is cleared once reported: no store
    // for every line.
    if (as.source.lineCut) {
        as.source.lineCut = false;
        reportError(as, ErrorCode::LineTooLong);
    }

    // Most lines neither look at the keyboard nor start a page; only the
    // keyboard can stop the run.
    if (as.console.pollDue(as.run.lineCount) ||
        (as.settings.listingDestinations != 0 && as.listing.pageFull())) {
        pageStep(as);
        if (as.console.stopped()) return false;
    }

    Next next = Next::Operation;
    if (as.macros.macroDefining) {
        recordBodyLine(as);
        next = Next::EndCheck;
    } else {
        updateLocationSymbol(as);
        if (line.inCommentBlock) {
            // The line with the delimiter is the block's last.
            const char* text = line.lineBuffer.data();
            const char* end = std::find(text, text + LineState::kLineSize, '\n');
            if (std::find(text, end, line.commentDelimiter) != end) line.inCommentBlock = false;
            line.flags.listNoAddress = true;
            line.scanPtr = line.lineStart;
            next = Next::Listing;
        } else {
            std::string_view label;
            next = labelField(as, label);
            if (next == Next::Operation) next = operationField(as, label);
        }
    }
    if (next == Next::EndCheck) endOfOperandCheck(as);

    if (!lineIsListed(as)) {
        if (line.codeCount != 0) addCount(line.locationCounter, line.codeCount);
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
        writeDiagnostic(as, {as.source.main.name, as.source.main.line, {}}, code);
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
