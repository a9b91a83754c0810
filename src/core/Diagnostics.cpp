#include "core/Diagnostics.h"

#include <algorithm>
#include <functional>

namespace v6809 {

bool withoutAbsoluteTargets(const Settings& s) { return !s.absoluteTargets; }
bool withoutCharConstants(const Settings& s) { return !s.syntax.charConstants; }

namespace {

std::string macroName(const MacroEntry* m) {
    return m == nullptr ? std::string() : std::string(m->name.data(), nameLength(m->name));
}

std::string_view fileName(const Assembler& as, uint32_t file) {
    const std::vector<std::string>& names = as.source.fileNames;
    return file < names.size() ? std::string_view(names[file]) : std::string_view();
}

// FILE:LINE:COLUMN: as editors read it.
std::string placeText(const Assembler& as, const SourcePlace& p, uint32_t column) {
    std::string text(fileName(as, p.file));
    text.append(":").append(std::to_string(p.line));
    text.append(":").append(std::to_string(column == 0 ? 1 : column)).append(": ");
    return text;
}

// Where the operand item that holds position `scan` starts: behind the last
// comma before it that stands outside quotes, and the blanks after that
// comma; the operand's start when there is none. `oneCharacter`: an
// apostrophe takes the character behind it, and a closing one.
int operandItemStart(const LineState& line, int scan, bool oneCharacter) {
    int start = line.operandStart;
    int item = start;
    char quote = 0;
    for (int p = start; p < scan && p < LineState::kLineSize; ++p) {
        char c = line.at(p);
        if (c == '\n') break;
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' && oneCharacter) {
            p += line.at(p + 2) == '\'' ? 2 : 1;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ',') {
            item = p + 1;
            while (item < scan && (line.at(item) == ' ' || line.at(item) == '\t')) ++item;
        }
    }
    return item;
}

// The column a diagnostic of the line names: for a line of an expansion, the
// call line's; else the field at fault.
uint32_t columnOf(const LineOrigin& o, int at) {
    if (o.place.column != 0) return o.place.column;
    return static_cast<uint32_t>(std::clamp(at, 0, LineState::kLineSize - 1)) + 1;
}

std::string expansionNote(const LineOrigin& o) {
    return o.macro == nullptr ? std::string() : " (in expansion of " + macroName(o.macro) + ")";
}

} // namespace

const LineOrigin& lineOrigin(Assembler& as) {
    DiagnosticState& d = as.diag;
    d.forLine(as.run.passNumber, as.run.lineCount);
    if (d.originKnown) return d.origin;
    const ExpansionFrame& frame = as.macros.frame;
    // Lines come from an expansion exactly while one is running: a line that
    // ends one, or calls one, pins its origin first.
    if (as.macros.macroExpanding && frame.running) {
        d.origin = {frame.call, frame.macro};
    } else {
        const SourceFile& f = as.source.lineFile();
        d.origin = {{f.nameId, f.line, 0}, nullptr};
    }
    d.originKnown = true;
    return d.origin;
}

LineOrigin operationOrigin(Assembler& as) {
    LineOrigin o = lineOrigin(as);
    if (o.place.column == 0) o.place.column = static_cast<uint32_t>(as.line.operationStart) + 1;
    return o;
}

void noteLineRead(Assembler& as) {
    DiagnosticState& d = as.diag;
    const LineOrigin& o = lineOrigin(as);
    uint32_t n = as.run.lineCount;
    if (!d.lineMap.empty()) {
        const LineSpan& s = d.lineMap.back();
        const SourcePlace& p = s.origin.place;
        bool continues = s.expansion ? o.macro == s.origin.macro && o.place.file == p.file &&
                                           o.place.line == p.line && o.place.column == p.column
                                     : o.macro == nullptr && o.place.file == p.file &&
                                           o.place.line - p.line == n - s.firstLine;
        if (continues) return;
    }
    d.lineMap.push_back({n, o, o.macro != nullptr});
}

std::string placeOfLine(const Assembler& as, uint32_t line) {
    const std::vector<LineSpan>& map = as.diag.lineMap;
    auto after = std::upper_bound(map.begin(), map.end(), line,
                                  [](uint32_t n, const LineSpan& s) { return n < s.firstLine; });
    if (after == map.begin() || line > as.run.lineCount) return {};
    const LineSpan& s = *(after - 1);
    uint32_t number = s.expansion ? s.origin.place.line : s.origin.place.line + (line - s.firstLine);
    std::string place = std::string(fileName(as, s.origin.place.file)) + ":" + std::to_string(number);
    if (s.origin.macro != nullptr) place.append(" in expansion of ").append(macroName(s.origin.macro));
    return place;
}

void noteBlockOpened(Assembler& as) {
    DiagnosticState& d = as.diag;
    int32_t depth = as.cond.condDepth;
    if (!as.settings.diagnostics || as.run.passNumber != 2 || depth <= 0) return;
    d.openBlocks.resize(static_cast<size_t>(depth));
    d.openBlocks.back() = operationOrigin(as);
}

void noteDefinitionOpened(Assembler& as) {
    if (!as.settings.diagnostics || as.run.passNumber != 2) return;
    as.diag.openDefinition = operationOrigin(as);
}

void noteStrayEnd(Assembler& as) {
    if (!as.settings.diagnostics || as.run.passNumber != 2 || as.cond.condDepth != -1) return;
    as.diag.strayEnd = operationOrigin(as);
    as.diag.strayEndSeen = true;
}

int positionInLine(const Assembler& as, std::string_view text) {
    // std::less orders pointers into different objects too.
    const char* start = as.line.lineBuffer.data();
    std::less<const char*> before;
    if (before(text.data(), start) || !before(text.data(), start + LineState::kLineSize)) return -1;
    return static_cast<int>(text.data() - start);
}

void writeErrorDiagnostic(Assembler& as) {
    const DiagnosticState& d = as.diag;
    const LineOrigin& o = lineOrigin(as);
    int at =
        d.errorAt >= 0 ? d.errorAt : operandItemStart(as.line, d.errorScan, as.settings.syntax.charConstants);
    std::string text = placeText(as, o.place, columnOf(o, at));
    text.append("error: ").append(errorMessage(as.line.flags.error));
    if (!d.errorDetail.subject.empty()) text.append(" '").append(d.errorDetail.subject).append("'");
    if (!d.errorDetail.note.empty()) text.append(" (").append(d.errorDetail.note).append(")");
    text.append(expansionNote(o)).push_back('\n');
    as.platform.writeError(text);
}

void writeEndOfPassDiagnostic(Assembler& as, ErrorCode code) {
    const DiagnosticState& d = as.diag;
    const MacroState& m = as.macros;
    LineOrigin o;
    bool known = false;
    std::string note;
    if (code == ErrorCode::ConditionalUnbalance) {
        int32_t depth = as.cond.condDepth;
        if (depth > 0 && static_cast<size_t>(depth) <= d.openBlocks.size()) {
            o = d.openBlocks[static_cast<size_t>(depth - 1)];
            known = true;
            note = depth == 1 ? "this block has no ENDIF"
                              : "this block has no ENDIF; " + std::to_string(depth) + " blocks are open";
        } else if (depth < 0 && d.strayEndSeen) {
            o = d.strayEnd;
            known = true;
            note = "this ENDIF closes no block";
        }
    } else if (m.macroDefining) {
        o = d.openDefinition;
        known = true;
        note = "this definition has no ENDM";
    } else if (m.macroExpanding && m.frame.running) {
        o = {m.frame.call, m.frame.macro};
        known = true;
        note = "this expansion has not ended";
    }
    if (!known) {
        // Nothing to point at: the main source's last line, as the listing has it.
        o = {{as.source.main.nameId, as.source.main.line, 1}, nullptr};
    }
    std::string text = placeText(as, o.place, o.place.column);
    text.append("error: ").append(errorMessage(code));
    if (!note.empty()) text.append(" (").append(note).append(")");
    text.append(expansionNote(o)).push_back('\n');
    as.platform.writeError(text);
}

uint32_t settledWarnings(const Settings& s) {
    if (s.noWarnings) return 0;
    uint32_t on = 0;
    for (const WarningEntry& e : kWarningTable)
        if ((s.warningsOff & warningBit(e.code)) == 0 && (e.applies == nullptr || e.applies(s)))
            on |= warningBit(e.code);
    return on;
}

void reportWarning(Assembler& as, Warning w, int at, std::initializer_list<std::string_view> texts) {
    DiagnosticState& d = as.diag;
    const LineOrigin& o = lineOrigin(as); // also starts the line's state
    d.warnedOnLine |= warningBit(w);
    ++d.warningCount;
    const WarningEntry& e = kWarningTable[static_cast<size_t>(w)];
    const std::string_view* next = texts.begin();
    auto fill = [&](std::string_view pattern, std::string& out) {
        for (size_t i = 0; i < pattern.size(); ++i) {
            if (pattern.compare(i, 2, "{}") == 0 && next != texts.end()) {
                out.append(*next++);
                ++i;
            } else {
                out.push_back(pattern[i]);
            }
        }
    };
    std::string text = placeText(as, o.place, columnOf(o, at >= 0 ? at : as.line.operandStart));
    text.append("warning: ");
    fill(e.message, text);
    text.append("; ");
    fill(e.instead, text);
    text.append(expansionNote(o)).append(" [-W").append(e.name).append("]\n");
    as.platform.writeError(text);
}

std::string hexWord(uint64_t value) {
    std::string text = "$";
    for (int shift = 12; shift >= 0; shift -= 4) text.push_back("0123456789ABCDEF"[(value >> shift) & 0xF]);
    return text;
}

} // namespace v6809
