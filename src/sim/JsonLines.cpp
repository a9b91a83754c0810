#include "sim/JsonLines.h"

#include "sim/LoadText.h"

#include <charconv>

namespace v6809::sim {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isEscapeLetter(char c) {
    switch (c) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't': return true;
    default: return false;
    }
}

// A name for a message: a long one is cut, so that a message stays one short line.
std::string shortText(std::string_view text) {
    constexpr size_t kShown = 40;
    return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)).append("...");
}

// Compares a raw member name with a plain one; escapes are decoded only where present.
bool nameIs(std::string_view raw, std::string_view plain) {
    if (raw.find('\\') == std::string_view::npos) return raw == plain;
    return decodeJsonString(raw) == plain;
}

void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The four hexadecimal digits of a \u escape at `at`.
bool hex4(std::string_view text, size_t at, uint32_t& out) {
    if (at > text.size() || text.size() - at < 4) return false;
    uint32_t v = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const int d = hexValue(text[i]);
        if (d < 0) return false;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    out = v;
    return true;
}

constexpr bool isHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool isLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The registers of a vector's state, in the order the writer gives them.
struct RegisterField {
    const char* name;
    uint32_t max;
    void (*set)(CpuState&, uint32_t);
    uint32_t (*get)(const CpuState&);
};

constexpr RegisterField kRegisters[] = {
    // name, largest value, store, fetch
    {"pc", 0xFFFF, [](CpuState& s, uint32_t v) { s.pc = static_cast<uint16_t>(v); },
     [](const CpuState& s) -> uint32_t { return s.pc; }},
    {"a", 0xFF, [](CpuState& s, uint32_t v) { s.a = static_cast<uint8_t>(v); },
     [](const CpuState& s) -> uint32_t { return s.a; }},
    {"b", 0xFF, [](CpuState& s, uint32_t v) { s.b = static_cast<uint8_t>(v); },
     [](const CpuState& s) -> uint32_t { return s.b; }},
    {"dp", 0xFF, [](CpuState& s, uint32_t v) { s.dp = static_cast<uint8_t>(v); },
     [](const CpuState& s) -> uint32_t { return s.dp; }},
    {"x", 0xFFFF, [](CpuState& s, uint32_t v) { s.x = static_cast<uint16_t>(v); },
     [](const CpuState& s) -> uint32_t { return s.x; }},
    {"y", 0xFFFF, [](CpuState& s, uint32_t v) { s.y = static_cast<uint16_t>(v); },
     [](const CpuState& s) -> uint32_t { return s.y; }},
    {"u", 0xFFFF, [](CpuState& s, uint32_t v) { s.u = static_cast<uint16_t>(v); },
     [](const CpuState& s) -> uint32_t { return s.u; }},
    {"s", 0xFFFF, [](CpuState& s, uint32_t v) { s.s = static_cast<uint16_t>(v); },
     [](const CpuState& s) -> uint32_t { return s.s; }},
    {"cc", 0xFF, [](CpuState& s, uint32_t v) { s.cc = static_cast<uint8_t>(v); },
     [](const CpuState& s) -> uint32_t { return s.cc; }},
};
constexpr size_t kRamField = std::size(kRegisters); // the bit of "ram" among the fields seen
constexpr uint32_t kAllFields = (1u << (kRamField + 1)) - 1;

constexpr bool registersUnique() {
    for (const auto& a : kRegisters)
        for (const auto& b : kRegisters)
            if (&a != &b && std::string_view(a.name) == b.name) return false;
    return true;
}
static_assert(registersUnique(), "a register appears twice");

std::string fieldName(size_t field) { return field == kRamField ? "ram" : kRegisters[field].name; }

// The vector's state reader; `line` is the cursor's text, for the columns of names.
class StateReader {
public:
    StateReader(JsonCursor& in, std::string_view line, CpuState& state)
        : in_(in), line_(line), state_(state) {}

    bool run() {
        if (in_.peek() != JsonCursor::Kind::Object)
            return in_.fail(in_.pos(), "\"initial\" must be an object");
        const size_t objectAt = in_.pos();
        uint32_t seen = 0;
        const bool ok = in_.object([&](std::string_view name, std::string_view quoted) {
            const size_t nameAt = static_cast<size_t>(quoted.data() - line_.data());
            const size_t field = find(name);
            if (field > kRamField)
                return in_.fail(nameAt, shortText(quoted) + " is not a field of \"initial\"");
            if (seen & 1u << field)
                return in_.fail(nameAt, "\"initial\" has " + shortText(quoted) + " twice");
            seen |= 1u << field;
            if (field == kRamField) return ram();
            in_.peek();
            const size_t at = in_.pos();
            uint32_t value = 0;
            if (!in_.wholeNumber(kRegisters[field].max, value))
                return in_.fail(at, "initial." + fieldName(field) + " must be a whole number from 0 to " +
                                        std::to_string(kRegisters[field].max));
            kRegisters[field].set(state_, value);
            return true;
        });
        if (!ok) return false;
        for (size_t field = 0; field <= kRamField; ++field)
            if (!(seen & 1u << field))
                return in_.fail(objectAt, "\"initial\" has no \"" + fieldName(field) + "\"");
        return seen == kAllFields;
    }

private:
    static size_t find(std::string_view raw) {
        if (nameIs(raw, "ram")) return kRamField;
        for (size_t i = 0; i < std::size(kRegisters); ++i)
            if (nameIs(raw, kRegisters[i].name)) return i;
        return kRamField + 1;
    }

    bool ram() {
        if (in_.peek() != JsonCursor::Kind::Array)
            return in_.fail(in_.pos(), "initial.ram must be an array of [address, value] pairs");
        return in_.array([&](size_t index) {
            const std::string cell = "initial.ram[" + std::to_string(index) + "]";
            const bool isPair = in_.peek() == JsonCursor::Kind::Array;
            const size_t at = in_.pos();
            if (!isPair) return in_.fail(at, cell + " must be a pair [address, value]");
            uint32_t numbers[2] = {0, 0};
            size_t count = 0;
            const bool ok = in_.array([&](size_t i) {
                in_.peek();
                const size_t numberAt = in_.pos();
                if (i > 1) return in_.fail(numberAt, cell + " must be a pair [address, value]");
                const uint32_t max = i == 0 ? 0xFFFF : 0xFF;
                if (!in_.wholeNumber(max, numbers[i]))
                    return in_.fail(numberAt, cell + (i == 0 ? "'s address" : "'s value") +
                                                  " must be a whole number from 0 to " + std::to_string(max));
                ++count;
                return true;
            });
            if (!ok) return false;
            if (count != 2) return in_.fail(at, cell + " must be a pair [address, value]");
            state_.ram.push_back({static_cast<uint16_t>(numbers[0]), static_cast<uint8_t>(numbers[1])});
            return true;
        });
    }

    JsonCursor& in_;
    std::string_view line_;
    CpuState& state_;
};

} // namespace

std::string formatJsonFault(uint32_t line, const JsonFault& fault) {
    return "line " + std::to_string(line) + ", column " + std::to_string(fault.column) + ": " + fault.message;
}

bool JsonCursor::fail(size_t at, std::string message) {
    fault_ = {static_cast<uint32_t>(at + 1), std::move(message)};
    return false;
}

void JsonCursor::blanks() {
    while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
}

JsonCursor::Kind JsonCursor::peek() {
    blanks();
    if (pos_ >= text_.size()) return Kind::End;
    const char c = text_[pos_];
    switch (c) {
    case '{': return Kind::Object;
    case '[': return Kind::Array;
    case '"': return Kind::String;
    case 't':
    case 'f':
    case 'n': return Kind::Literal;
    default: return c == '-' || isDigit(c) ? Kind::Number : Kind::Bad;
    }
}

bool JsonCursor::missing(const char* what) { return fail(pos_, std::string("the line ends inside ") + what); }

bool JsonCursor::enter(char open, const char* what) {
    blanks();
    if (pos_ >= text_.size() || text_[pos_] != open) return fail(pos_, std::string(what) + " belongs here");
    if (depth_ >= kMaxJsonDepth)
        return fail(pos_, "objects and arrays nest deeper than " + std::to_string(kMaxJsonDepth));
    ++depth_;
    ++pos_;
    return true;
}

JsonCursor::Next JsonCursor::afterItem(char close, const char* what) {
    blanks();
    if (pos_ >= text_.size()) {
        missing(what);
        return Next::Fault;
    }
    const char c = text_[pos_];
    if (c == ',') {
        ++pos_;
        return Next::More;
    }
    if (c == close) {
        ++pos_;
        --depth_;
        return Next::Closed;
    }
    fail(pos_, std::string("',' or '") + close + "' belongs here, not " + describeChar(c));
    return Next::Fault;
}

bool JsonCursor::string(std::string_view& raw) {
    blanks();
    if (pos_ >= text_.size() || text_[pos_] != '"') return fail(pos_, "a string belongs here");
    const size_t start = ++pos_;
    // Checks the escapes of the four digits at `at`; the line may end inside them.
    auto fourDigits = [&](size_t at) {
        for (size_t i = at; i < at + 4; ++i) {
            if (i >= text_.size()) {
                pos_ = text_.size();
                return missing("a string");
            }
            if (hexValue(text_[i]) < 0)
                return fail(i, describeChar(text_[i]) + " is not a hexadecimal digit of a \\u escape");
        }
        return true;
    };
    for (;;) {
        while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\\' &&
               static_cast<uint8_t>(text_[pos_]) >= 0x20)
            ++pos_;
        if (pos_ >= text_.size()) return missing("a string");
        const char c = text_[pos_];
        if (c == '"') {
            raw = text_.substr(start, pos_ - start);
            ++pos_;
            return true;
        }
        if (c != '\\') return fail(pos_, "a control character in a string must be written as an escape");
        if (pos_ + 1 >= text_.size()) return missing("a string");
        const char letter = text_[pos_ + 1];
        if (letter != 'u') {
            if (!isEscapeLetter(letter)) {
                const auto b = static_cast<uint8_t>(letter);
                return fail(pos_, b > 0x20 && b < 0x7F
                                      ? std::string("\\").append(1, letter).append(" is not an escape")
                                      : "a \\ before " + describeChar(letter) + " is not an escape");
            }
            pos_ += 2;
            continue;
        }
        uint32_t unit = 0;
        if (!fourDigits(pos_ + 2) || !hex4(text_, pos_ + 2, unit)) return false;
        if (isLowSurrogate(unit))
            return fail(pos_, std::string("\\u")
                                  .append(text_.substr(pos_ + 2, 4))
                                  .append(" is the second half of a surrogate pair without the first"));
        pos_ += 6;
        if (!isHighSurrogate(unit)) continue;
        if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
            return fail(pos_ - 6, std::string("\\u")
                                      .append(text_.substr(pos_ - 4, 4))
                                      .append(" is the first half of a surrogate pair without the second"));
        uint32_t second = 0;
        if (!fourDigits(pos_ + 2) || !hex4(text_, pos_ + 2, second)) return false;
        if (!isLowSurrogate(second))
            return fail(pos_, std::string("\\u")
                                  .append(text_.substr(pos_ + 2, 4))
                                  .append(" is not the second half of the surrogate pair before it"));
        pos_ += 6;
    }
}

bool JsonCursor::number(std::string_view& raw) {
    blanks();
    const size_t start = pos_;
    auto digits = [&](const char* what) {
        if (pos_ >= text_.size() || !isDigit(text_[pos_]))
            return fail(pos_, std::string("a digit belongs here, ") + what);
        while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
        return true;
    };
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '0')
        ++pos_; // a leading zero stands alone
    else if (!digits("in a number"))
        return false;
    if (pos_ < text_.size() && text_[pos_] == '.') {
        ++pos_;
        if (!digits("after the decimal point")) return false;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (!digits("in the exponent")) return false;
    }
    raw = text_.substr(start, pos_ - start);
    return true;
}

bool JsonCursor::wholeNumber(uint32_t max, uint32_t& out) {
    blanks();
    const size_t start = pos_;
    uint64_t value = 0;
    bool tooLarge = false;
    while (pos_ < text_.size() && isDigit(text_[pos_])) {
        value = value * 10 + static_cast<uint64_t>(text_[pos_] - '0');
        if (value > max) {
            tooLarge = true;
            value = 0;
        }
        ++pos_;
    }
    const size_t length = pos_ - start;
    if (length == 0 || tooLarge || (length > 1 && text_[start] == '0')) return false;
    if (pos_ < text_.size() && (text_[pos_] == '.' || text_[pos_] == 'e' || text_[pos_] == 'E')) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

bool JsonCursor::literal() {
    blanks();
    for (std::string_view word : {"true", "false", "null"})
        if (text_.substr(pos_, word.size()) == word) {
            pos_ += word.size();
            return true;
        }
    return fail(pos_, "true, false or null belongs here");
}

bool JsonCursor::skip() {
    switch (peek()) {
    case Kind::Object: return object([this](std::string_view, std::string_view) { return skip(); });
    case Kind::Array: return array([this](size_t) { return skip(); });
    case Kind::String: {
        std::string_view raw;
        return string(raw);
    }
    case Kind::Number: {
        std::string_view raw;
        return number(raw);
    }
    case Kind::Literal: return literal();
    case Kind::End: return fail(pos_, "the line ends where a value belongs");
    case Kind::Bad: break;
    }
    return fail(pos_, describeChar(text_[pos_]) + " cannot begin a value");
}

bool JsonCursor::end() {
    blanks();
    if (pos_ >= text_.size()) return true;
    return fail(pos_, "nothing may follow the value, here " + describeChar(text_[pos_]) + " does");
}

std::string decodeJsonString(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\' || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const char letter = raw[++i];
        switch (letter) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            uint32_t code = 0;
            if (!hex4(raw, i + 1, code)) { // not from the cursor: kept as it stands
                out += "\\u";
                break;
            }
            i += 4;
            uint32_t low = 0;
            if (isHighSurrogate(code) && i + 2 < raw.size() && raw[i + 1] == '\\' && raw[i + 2] == 'u' &&
                hex4(raw, i + 3, low) && isLowSurrogate(low)) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            appendUtf8(out, code);
            break;
        }
        default: out += letter; break; // " \ /
        }
    }
    return out;
}

bool readTestVector(std::string_view line, TestVector& vector, JsonFault& fault) {
    // The lists keep their room from one line to the next.
    vector.members.clear();
    std::vector<CpuState::Cell> ram = std::move(vector.initial.ram);
    ram.clear();
    vector.initial = CpuState{};
    vector.initial.ram = std::move(ram);

    JsonCursor in(line, fault);
    if (in.peek() != JsonCursor::Kind::Object) return in.fail(in.pos(), "a test vector is a JSON object");
    const size_t objectAt = in.pos();
    bool haveInitial = false;
    const bool ok = in.object([&](std::string_view name, std::string_view quoted) {
        const bool initial = nameIs(name, "initial");
        if (initial && haveInitial)
            return in.fail(static_cast<size_t>(quoted.data() - line.data()), "a second \"initial\"");
        in.peek();
        const size_t valueAt = in.pos();
        if (initial) {
            haveInitial = true;
            if (!StateReader(in, line, vector.initial).run()) return false;
        } else if (!in.skip()) {
            return false;
        }
        vector.members.push_back({quoted, line.substr(valueAt, in.pos() - valueAt)});
        return true;
    });
    if (!ok || !in.end()) return false;
    if (!haveInitial) return in.fail(objectAt, "the vector has no \"initial\"");
    return true;
}

void JsonWriter::separate() {
    if (comma_) out_ += ',';
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    out_ += '{';
    comma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    comma_ = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ += '[';
    comma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    comma_ = true;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    string(name);
    out_ += ':';
    comma_ = false;
    return *this;
}

JsonWriter& JsonWriter::rawKey(std::string_view quoted) {
    separate();
    out_ += quoted;
    out_ += ':';
    comma_ = false;
    return *this;
}

JsonWriter& JsonWriter::number(int64_t value) {
    separate();
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out_.append(text, result.ptr);
    comma_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    separate();
    out_ += '"';
    for (char c : text) {
        const auto b = static_cast<uint8_t>(c);
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
            if (b < 0x20) {
                out_ += "\\u00";
                out_ += kDigits[b >> 4];
                out_ += kDigits[b & 0xF];
            } else {
                out_ += c;
            }
        }
    }
    out_ += '"';
    comma_ = true;
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value) { return raw(value ? "true" : "false"); }

JsonWriter& JsonWriter::null() { return raw("null"); }

JsonWriter& JsonWriter::raw(std::string_view json) {
    separate();
    out_ += json;
    comma_ = true;
    return *this;
}

void writeCpuStateMembers(JsonWriter& writer, const CpuState& state) {
    for (const RegisterField& r : kRegisters) writer.key(r.name).number(r.get(state));
    writer.key("ram").beginArray();
    for (const CpuState::Cell& cell : state.ram)
        writer.beginArray().number(cell.address).number(cell.value).endArray();
    writer.endArray();
}

void writeCpuState(JsonWriter& writer, const CpuState& state) {
    writer.beginObject();
    writeCpuStateMembers(writer, state);
    writer.endObject();
}

void writeStepResult(std::string& out, const TestVector& vector, const CpuState& final, uint64_t cycles) {
    JsonWriter writer(out);
    writer.beginObject();
    for (const RawMember& m : vector.members) {
        const std::string_view name = m.name.size() >= 2 ? m.name.substr(1, m.name.size() - 2) : m.name;
        if (nameIs(name, "final") || nameIs(name, "cycles")) continue;
        writer.rawKey(m.name).raw(m.value);
    }
    writer.key("final");
    writeCpuState(writer, final);
    writer.key("cycles").number(static_cast<int64_t>(cycles));
    writer.endObject();
    out += '\n';
}

} // namespace v6809::sim
