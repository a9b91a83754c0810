#include "core/Assembler.h"
#include "core/Diagnostics.h"
#include "source/CharClass.h"

#include <algorithm>

namespace v6809 {

// Restarting the expansion counter gives the same sequence of calls the same generated labels in
// every pass. The macro table and the stored bodies are left alone.
void MacroState::startPass() {
    macroDefining = false;
    macroExpanding = false;
    macrosFirst = false;
    delimiterOpen = delimiterClose = 0;
    recording = nullptr;
    frame = ExpansionFrame{};
    stack.clear();
    stackUsed = 0;
    expansionCounter = 0;
}

namespace {

// The operation word as written: case kept.
std::string_view operationAsWritten(const LineState& line) { return line.operationText(); }

bool endsArgument(char c) { return kListDelimiter.has(c); }

// Reads one argument out of the raw call text. skip and argument move p, so each lookup needs a
// fresh reader.
struct ArgumentReader {
    Assembler& as;
    const std::string& text;
    size_t p = 0;

    // Reading past the text gives a line end, on which every scan here stops, so none needs a
    // bounds check of its own.
    char at(size_t i) const { return i < text.size() ? text[i] : '\n'; }

    void notEnough() {
        if (!as.cond.skipping()) reportError(as, ErrorCode::NotEnoughParameters);
    }

    // A quoted argument: the string, two quotes standing for one inside it.
    size_t quotedEnd(size_t i) const {
        // Starts on the opening quote and returns the index behind the closing one: for 'a''b'
        // that is 6, as the pair at 2 and 3 is stepped over. An unclosed string ends at the line
        // end.
        for (++i; at(i) != '\n'; ++i) {
            if (at(i) != '\'') continue;
            if (at(i + 1) != '\'') return i + 1;
            ++i;
        }
        return i;
    }

    // The first closing delimiter ends the group, so groups do not nest. The result is the index
    // behind it, or that of the line end when it is missing.
    size_t groupEnd(size_t i) {
        while (at(i) != as.macros.delimiterClose && at(i) != '\n') ++i;
        if (at(i) == '\n') {
            reportError(as, ErrorCode::MissingMacroDelimiter);
            return i;
        }
        return i + 1;
    }

    // Steps over one argument and its comma; false at the end of the text.
    bool skip() {
        if (at(p) == '\'') {
            p = quotedEnd(p);
            while (!endsArgument(at(p))) ++p;
            if (at(p) == '\n') return false;
            ++p;
            return true;
        }
        // Skipping runs on to the comma, though argument stops at a blank: in "A B,C" argument 0
        // is A and argument 1 is C. Commas inside a delimited group do not count.
        while (at(p) != ',' && at(p) != '\n') {
            if (as.macros.delimiterOpen != 0 && at(p) == as.macros.delimiterOpen)
                p = groupEnd(p);
            else
                ++p;
        }
        if (at(p) == '\n') return false;
        ++p;
        while (isBlank(at(p))) ++p;
        return true;
    }

    // Argument n as it is substituted.
    std::string argument(unsigned n) {
        for (unsigned k = 0; k < n; ++k)
            if (!skip()) {
                notEnough();
                return {};
            }
        if (at(p) == '\n') {
            // A call line that ends in a comma gives an empty last argument.
            if (p == 0 || at(p - 1) != ',') notEnough();
            return {};
        }
        // A quoted argument is substituted as written, with its quotes, doubled quotes and
        // whatever follows up to the next separator.
        if (at(p) == '\'') {
            size_t end = quotedEnd(p);
            while (!endsArgument(at(end))) ++end;
            return text.substr(p, end - p);
        }
        if (as.macros.delimiterOpen != 0 && at(p) == as.macros.delimiterOpen) {
            size_t end = groupEnd(p);
            // The delimiters are left out: for (A,B) with parentheses as delimiters, end is 5 and
            // inner 4, which gives A,B. An unclosed group has no closing character to leave out.
            size_t inner = at(end - 1) == as.macros.delimiterClose ? end - 1 : end;
            return text.substr(p + 1, inner - p - 1);
        }
        size_t end = p;
        while (!endsArgument(at(end))) ++end;
        return text.substr(p, end - p);
    }
};

// Appends to the expanded line while it fits the line buffer; a longer line is
// cut and reported.
void appendExpanded(Assembler& as, std::string& out, std::string_view text) {
    // One place of the line buffer stays free for the line end that nextExpansionLine adds.
    constexpr size_t kRoom = LineState::kLineSize - 1;
    if (out.size() + text.size() > kRoom) {
        as.source.lineCut = true;
        text = text.substr(0, kRoom - std::min(kRoom, out.size()));
    }
    out.append(text);
}

bool labelBreaks(char c) { return isBlank(c) || c == ',' || c == '"' || c == '\''; }

// A word ending in "#" behind a name character gets the last three digits of
// the expansion number in place of the "#".
std::string generatedLabels(Assembler& as, const std::string& line) {
    std::string digits = decimal(as.macros.frame.expansionNumber, 3, '0');
    // Expansion 7 gives 007 and 1234 gives 234, so the digits repeat after a thousand expansions.
    digits = digits.substr(digits.size() - 3);
    std::string out;
    size_t p = 0;
    while (p < line.size() && line[p] != ';' && line[p] != '\n') {
        size_t end = wordEnd(line, p, true);
        // LOOP# becomes LOOP007 in expansion 7; a "#" standing alone is kept. The length test
        // comes first, so that end - 2 still lies inside the word.
        if (end > p + 1 && line[end - 1] == '#' && !labelBreaks(line[end - 2])) {
            appendExpanded(as, out, std::string_view(line).substr(p, end - 1 - p));
            appendExpanded(as, out, digits);
        } else {
            appendExpanded(as, out, std::string_view(line).substr(p, end - p));
        }
        // An empty word still moves on by one character, or the loop would never end.
        size_t after = std::max(separatorEnd(line, end), end + (end == p ? 1 : 0));
        if (after > line.size()) after = line.size();
        appendExpanded(as, out, std::string_view(line).substr(end, after - end));
        p = after;
    }
    // The rest from a semicolon on is copied unchanged, so a "#" in a comment stays.
    appendExpanded(as, out, std::string_view(line).substr(p));
    return out;
}

bool samePosition(BodyStore::Position a, BodyStore::Position b) {
    return a.block == b.block && a.offset == b.offset;
}

// Past the last stored byte of the expansion's body; a block mark on the way
// moves the position to the next block first.
bool atBodyEnd(const BodyStore& store, ExpansionFrame& f) {
    for (;;) {
        // The end is tested again after every move to a new block, since it may be the first place
        // there. A body without a recorded end stops at the store's write position.
        if (f.hasEnd && samePosition(f.body, f.end)) return true;
        if (samePosition(f.body, store.write) || f.body.block >= store.blocks.size()) return true;
        // The offset is tested before the byte is read, as a full block has no byte at that place.
        if (f.body.offset < BodyStore::kBlockBytes && store.at(f.body) < BodyStore::kBlockMark) return false;
        f.body = {f.body.block + 1, 0};
    }
}

} // namespace

bool tryMacroCall(Assembler& as) {
    MacroState& m = as.macros;
    LineState& line = as.line;
    if (m.table.firstByName.empty()) return false; // most programs define no macro
    auto found = m.table.firstByName.find(std::string(operationAsWritten(line)));
    if (found == m.table.firstByName.end()) return false;
    const MacroEntry& entry = *found->second;

    std::string arguments;
    while (line.cur() != '\n' && line.cur() != ';')
        arguments.push_back(line.lineBuffer[static_cast<size_t>(line.scanPtr++)]);
    if (arguments.size() > ExpansionFrame::kArgumentRoom) {
        reportError(as, ErrorCode::MacroArgumentsTooLong);
        return true;
    }
    if (m.stackUsed + m.frame.stackBytes() > MacroState::kStackBytes) {
        reportError(as, ErrorCode::MacroStackOverflow);
        as.run.fatalFlag = true;
        as.run.fatalReported = true; // the line says why
        return true;
    }
    // The call line's own place, before the expansion takes over the line's origin.
    SourcePlace call = operationOrigin(as).place;
    m.stackUsed += m.frame.stackBytes();
    m.stack.push_back(std::move(m.frame));

    m.macroExpanding = true;
    ExpansionFrame& f = m.frame;
    f = ExpansionFrame{};
    f.running = true;
    f.expansionNumber = ++m.expansionCounter;
    f.body = entry.body;
    f.end = entry.end;
    f.hasEnd = entry.closed;
    f.savedDepth = as.cond.condDepth;
    f.savedActiveDepth = as.cond.condActiveDepth;
    f.savedSuppression = as.cond.condEvalSuppressed;
    f.macro = &entry;
    f.call = call;
    f.argumentText = arguments + '\n';
    return true;
}

bool nextExpansionLine(Assembler& as) {
    MacroState& m = as.macros;
    const BodyStore& store = m.bodies;
    // A body whose closing line was skipped ends where it was stored.
    while (m.macroExpanding && atBodyEnd(store, m.frame)) {
        // Repeats for nested calls: when a call was the last line of the outer body, both frames
        // go here.
        popFrame(as);
        as.line.flags.suppressLineListing = false;
    }
    if (!m.macroExpanding) return false;

    ExpansionFrame& f = m.frame;
    std::string out;
    while (!atBodyEnd(store, f)) {
        uint8_t b = store.at(f.body);
        ++f.body.offset;
        if (b == '\n') break;
        // Bytes from 80 hex up stand for arguments counted from 0: with the text X,Y the byte 81
        // gives Y. A "|" in the body is dropped.
        if (b >= 0x80) {
            ArgumentReader reader{as, f.argumentText};
            appendExpanded(as, out, reader.argument(b - 0x80u));
        } else if (b != '|') {
            char c = static_cast<char>(b);
            appendExpanded(as, out, std::string_view(&c, 1));
        }
    }
    // Labels are generated after substitution, so a "#" that came in with an argument is replaced
    // too. Each one makes the line two characters longer, hence the second check against the room.
    out = generatedLabels(as, out);
    std::copy(out.begin(), out.end(), as.line.lineBuffer.begin());
    as.line.lineBuffer[out.size()] = '\n';
    if (!as.listing.macroListing) as.line.flags.suppressLineListing = true;
    return true;
}

} // namespace v6809
