#include "core/Assembler.h"
#include "core/Diagnostics.h"
#include "directives/Directives.h"
#include "expr/Expr.h"
#include "source/CharClass.h"

#include <algorithm>

namespace v6809 {

namespace {

constexpr uint8_t kParameterRef = 0x80;

// The line as read, up to and including its line feed.
std::string_view lineText(const LineState& line) {
    const char* text = line.lineBuffer.data();
    const char* end = std::find(text, text + LineState::kLineSize - 1, '\n');
    return std::string_view(text, static_cast<size_t>(end - text) + 1);
}

bool endsFormal(char c) { return kListDelimiter.has(c); }

// Formal names: separated by commas, blanks after a comma ignored; the list
// ends at a blank that no comma follows, a ";" or the line end.
void readFormals(Assembler& as) {
    LineState& line = as.line;
    std::vector<std::string>& formals = as.macros.formals;
    formals.clear();
    if (line.cur() == '\n' || line.cur() == ';') return;
    for (;;) {
        std::string name;
        while (!endsFormal(line.cur())) name.push_back(line.lineBuffer[static_cast<size_t>(line.scanPtr++)]);
        if (formals.size() == MacroState::kMaxFormals)
            reportError(as, ErrorCode::TooManyFormals);
        else
            formals.push_back(name);
        if (line.cur() != ',') break;
        ++line.scanPtr;
        skipBlanks(line);
    }
    while (line.cur() != '\n') ++line.scanPtr;
}

MacroEntry* newEntry(MacroTable& table, const SymbolName& name) {
    char first = toUpperChar(name[0]);
    size_t chain = first >= 'A' && first <= 'Z' ? static_cast<size_t>(first - 'A') : MacroTable::kChains - 1;
    auto& blocks = table.chains[chain];
    if (blocks.empty() || blocks.back()->used == MacroTable::kSlots)
        blocks.push_back(std::make_unique<MacroTable::Block>());
    MacroTable::Block& block = *blocks.back();
    MacroEntry& entry = block.slots[block.used++];
    entry.name = name;
    // A second definition of a name is stored, but calls find the first.
    table.firstByName.try_emplace(std::string(name.data(), nameLength(name)), &entry);
    return &entry;
}

// Appends one byte to the body store. A line that would cross the end of a
// block moves whole into a new block, and a mark at its old start says so.
void storeBodyByte(MacroState& m, uint8_t b) {
    BodyStore& store = m.bodies;
    if (store.blocks.empty()) store.blocks.push_back(std::make_unique<BodyStore::Block>());
    BodyStore::Position& w = store.write;
    // The last byte of a block is kept for the mark.
    if (w.offset + 1 >= BodyStore::kBlockBytes) {
        BodyStore::Block& old = *store.blocks[w.block];
        size_t start = w.offset;
        while (start > 0 && old[start - 1] != '\n') --start;
        store.blocks.push_back(std::make_unique<BodyStore::Block>());
        BodyStore::Block& next = *store.blocks.back();
        std::copy(old.begin() + static_cast<long>(start), old.begin() + static_cast<long>(w.offset),
                  next.begin());
        old[start] = BodyStore::kBlockMark;
        w = {store.blocks.size() - 1, w.offset - start};
    }
    (*store.blocks[w.block])[w.offset++] = b;
}

bool isWord(std::string_view text, size_t p, std::string_view word) {
    for (size_t i = 0; i < word.size(); ++i)
        if (p + i >= text.size() || toUpperChar(text[p + i]) != word[i]) return false;
    char after = p + word.size() < text.size() ? text[p + word.size()] : '\n';
    return isBlank(after) || after == ';' || after == '\n';
}

// ENDM or MACEND closes the definition, with a label or a leading point too.
bool closesDefinition(std::string_view text) {
    size_t p = 0;
    while (p < text.size() && isBlank(text[p])) ++p;
    if (!text.empty() && !isBlank(text[0]) && text[0] != '.') {
        while (p < text.size() && text[p] != '\n' && !isBlank(text[p]) && text[p] != ':') ++p;
        if (p < text.size() && text[p] == ':') ++p;
        while (p < text.size() && isBlank(text[p])) ++p;
    }
    if (p < text.size() && text[p] == '.') ++p;
    return isWord(text, p, "ENDM") || isWord(text, p, "MACEND");
}

void storeText(MacroState& m, std::string_view text) {
    for (char c : text) storeBodyByte(m, static_cast<uint8_t>(c));
}

// A body line with every word that names a formal replaced by its number.
void storeWithReferences(MacroState& m, std::string_view text) {
    size_t p = 0;
    while (p < text.size() && text[p] != '\n') {
        if (text.compare(p, 2, ";;") == 0) {
            storeText(m, text.substr(p, text.size() - 1 - p));
            break;
        }
        size_t start = p;
        while (isBlank(text[p])) ++p;
        storeText(m, text.substr(start, p - start));
        size_t end = wordEnd(text, p, false);
        std::string_view word = text.substr(p, end - p);
        auto formal = word.empty() ? m.formals.end() : std::find(m.formals.begin(), m.formals.end(), word);
        if (formal != m.formals.end())
            storeBodyByte(m, static_cast<uint8_t>(kParameterRef + (formal - m.formals.begin())));
        else
            storeText(m, word);
        size_t after = separatorEnd(text, end);
        storeText(m, text.substr(end, after - end));
        p = after;
    }
    storeBodyByte(m, '\n');
}

// Where the operand field of a body line starts and ends, as the line loop
// will split the expanded line: behind the label and the operation word, up
// to a blank (unless SPACES is on), ";" or the line end outside quotes. Empty
// for a comment line.
std::pair<size_t, size_t> operandField(std::string_view text, bool spaces) {
    auto at = [&](size_t i) { return i < text.size() ? text[i] : '\n'; };
    size_t p = 0;
    char first = at(0);
    if (first == '*' || first == ';') return {0, 0};
    if (!isBlank(first)) {
        while (!isBlank(at(p)) && at(p) != ':' && at(p) != '\n') ++p;
        if (at(p) == ':') ++p;
    }
    while (isBlank(at(p))) ++p;
    if (at(p) == '*' || at(p) == ';') return {0, 0};
    while (!isBlank(at(p)) && at(p) != ';' && at(p) != '\n') ++p;
    while (isBlank(at(p))) ++p;
    size_t start = p;
    char quote = 0;
    for (char c; (c = at(p)) != '\n'; ++p) {
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';' || (isBlank(c) && !spaces)) {
            break;
        }
    }
    return {start, p};
}

// Other assemblers name a macro's parameters \1, \2; here "\" is NOT and the
// line assembles into something else without an error.
void checkBackslashParameters(Assembler& as, std::string_view text) {
    auto [start, end] = operandField(text, as.expr.spaces);
    char quote = 0;
    for (size_t p = start; p < end; ++p) {
        char c = text[p];
        if (quote != 0) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') quote = c;
        if (c != '\\' || p + 1 >= end || !isDigit(text[p + 1])) continue;
        size_t digits = p + 1;
        while (digits < end && isDigit(text[digits])) ++digits;
        reportWarning(as, Warning::MacroBackslash, static_cast<int>(p), {text.substr(p, digits - p)});
        return;
    }
}

} // namespace

size_t wordEnd(std::string_view text, size_t p, bool hashInWord) {
    for (; p < text.size(); ++p) {
        char c = text[p];
        if (isBlank(c) || c == ',' || c == ';' || c == ':' || c == '|' || c == '\n') break;
        if (c == '#' && !hashInWord) break;
        if (operatorLength(text.substr(p)) != 0) break;
    }
    return p;
}

size_t separatorEnd(std::string_view text, size_t p) {
    if (p >= text.size() || text[p] == '\n') return p;
    size_t length = operatorLength(text.substr(p));
    char c = text[p];
    p += length != 0 ? length : 1;
    if (isBlank(c) || c == ',' || c == ';')
        while (p < text.size() && isBlank(text[p])) ++p;
    return p;
}

namespace dir {

// label MACRO [formal {, formal}]
void macro(Assembler& as) {
    MacroState& m = as.macros;
    LineState& line = as.line;
    m.macroDefining = true;
    if (as.settings.diagnostics) noteDefinitionOpened(as);
    // Without a name the body is still taken in, under a name no call matches.
    if (m.macroName[0] == '\0') reportError(as, ErrorCode::MacroNameMissing, line.operationStart);
    // Pass 2 has the definition already; its MACRO line lists with the location
    // and reports what pass 1 reported of its formals.
    if (as.run.passNumber == 2) {
        readFormals(as);
        return;
    }
    line.flags.listNoAddress = true;
    if (m.bodies.blocks.empty()) m.bodies.blocks.push_back(std::make_unique<BodyStore::Block>());
    m.recording = newEntry(m.table, m.macroName);
    m.recording->body = m.bodies.write;
    readFormals(as);
}

} // namespace dir

void recordBodyLine(Assembler& as) {
    MacroState& m = as.macros;
    LineState& line = as.line;
    std::string_view text = lineText(line);
    bool last = closesDefinition(text);
    if (last) m.macroDefining = false;
    line.scanPtr = static_cast<int>(text.size() - 1);
    if (!last && warningDue(as, Warning::MacroBackslash)) checkBackslashParameters(as, text);
    if (as.run.passNumber != 1 || m.recording == nullptr) return;
    if (m.formals.empty())
        storeText(m, text);
    else
        storeWithReferences(m, text);
    if (last) {
        m.recording->end = m.bodies.write;
        m.recording->closed = true;
        m.recording = nullptr;
    }
}

} // namespace v6809
