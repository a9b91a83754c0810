#pragma once
// JSON for the simulator: the reader of --step-json, whose every line is one
// test vector, and a writer for its results and for --json.
//
// The reader takes values as they come, without building a tree: a number or a
// string is a view of the line, and what the simulator does not use is kept as
// its raw text, so that it can be written back exactly as it came.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace v6809::sim {

// Objects and arrays nest at most this deep; deeper input is refused.
constexpr int kMaxJsonDepth = 64;

struct JsonFault {
    uint32_t column = 0; // of the line, from 1
    std::string message;
};

// "line 3, column 17: message"
std::string formatJsonFault(uint32_t line, const JsonFault& fault);

// A cursor over one JSON text. Every reading operation checks the grammar of
// what it passes and, on a fault, records it and gives false.
class JsonCursor {
public:
    enum class Kind { Object, Array, String, Number, Literal, End, Bad };

    JsonCursor(std::string_view text, JsonFault& fault) : text_(text), fault_(fault) {}

    // The kind of the next value, after any blanks.
    Kind peek();
    // The position of the next character, from 0.
    size_t pos() const { return pos_; }

    // { "name": value, ... }: member(name, quotedName) is called with the cursor
    // at each value and must read it; `name` is raw, its escapes not decoded.
    template <typename F> bool object(F&& member);
    // [ value, ... ]: element(index) is called at each value and must read it.
    template <typename F> bool array(F&& element);
    // A string: the raw text between its quotes, escapes checked, not decoded.
    bool string(std::string_view& raw);
    // A number: its text, checked against the grammar.
    bool number(std::string_view& raw);
    // A number written as digits only (no sign, fraction or exponent) up to `max`;
    // false without a fault recorded, so that the caller can name the field.
    bool wholeNumber(uint32_t max, uint32_t& out);
    // true, false or null.
    bool literal();
    // Any value.
    bool skip();
    // Only blanks remain.
    bool end();

    bool fail(size_t at, std::string message);

private:
    enum class Next { More, Closed, Fault };
    void blanks();
    bool enter(char open, const char* what);
    // After a member or an element: a comma, or the closing bracket.
    Next afterItem(char close, const char* what);
    bool missing(const char* what);

    std::string_view text_;
    JsonFault& fault_;
    size_t pos_ = 0;
    int depth_ = 0;
};

// The text a raw string stands for, its escapes decoded (\uXXXX as UTF-8).
std::string decodeJsonString(std::string_view raw);

// Registers and memory of one vector.
struct CpuState {
    uint16_t pc = 0;
    uint8_t a = 0;
    uint8_t b = 0;
    uint8_t dp = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t u = 0;
    uint16_t s = 0;
    uint8_t cc = 0;
    struct Cell {
        uint16_t address = 0;
        uint8_t value = 0;
        bool operator==(const Cell&) const = default;
    };
    std::vector<Cell> ram; // in the order given; a later cell of the same address wins
    bool operator==(const CpuState&) const = default;
};

// A member of the vector as the line wrote it.
struct RawMember {
    std::string_view name;  // with its quotes
    std::string_view value; // the whole value
};

// One line of --step-json: {"name": ..., "initial": {...}, ...}. The views
// point into the line, which must outlive the vector.
struct TestVector {
    std::vector<RawMember> members; // every member, "initial" too, in order
    CpuState initial;
};

// Reads one line. "initial" must hold each of pc, a, b, dp, x, y, u, s, cc and
// ram exactly once and nothing else; the registers are whole numbers in their
// width, ram a list of [address, value] pairs. Any other member may hold any
// JSON value. A fault names the column and what is wrong.
bool readTestVector(std::string_view line, TestVector& vector, JsonFault& fault);

// Appends JSON to a string; commas and colons are placed by the writer.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    // A member's name as the input wrote it, quotes included.
    JsonWriter& rawKey(std::string_view quoted);
    JsonWriter& number(int64_t value);
    JsonWriter& string(std::string_view text);
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    // A value already written as JSON.
    JsonWriter& raw(std::string_view json);

private:
    void separate();
    std::string& out_;
    bool comma_ = false;
};

// {"pc":..,"a":..,"b":..,"dp":..,"x":..,"y":..,"u":..,"s":..,"cc":..,"ram":[[address,value],...]}
void writeCpuState(JsonWriter& writer, const CpuState& state);
// The same members inside an object the caller opens and closes.
void writeCpuStateMembers(JsonWriter& writer, const CpuState& state);

// One line of results: the vector's members as they came, except its own
// "final" and "cycles", which the results replace; then "final" and
// "cycles"; then a line feed.
void writeStepResult(std::string& out, const TestVector& vector, const CpuState& final, uint64_t cycles);

template <typename F> bool JsonCursor::object(F&& member) {
    if (!enter('{', "an object")) return false;
    blanks();
    if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        --depth_;
        return true;
    }
    for (;;) {
        blanks();
        if (pos_ >= text_.size()) return missing("an object");
        if (text_[pos_] != '"') return fail(pos_, "a member's name must be a string");
        const size_t nameStart = pos_;
        std::string_view name;
        if (!string(name)) return false;
        const std::string_view quoted = text_.substr(nameStart, pos_ - nameStart);
        blanks();
        if (pos_ >= text_.size()) return missing("an object");
        if (text_[pos_] != ':') return fail(pos_, "':' must follow a member's name");
        ++pos_;
        if (!member(name, quoted)) return false;
        const Next next = afterItem('}', "an object");
        if (next != Next::More) return next == Next::Closed;
    }
}

template <typename F> bool JsonCursor::array(F&& element) {
    if (!enter('[', "an array")) return false;
    blanks();
    if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        --depth_;
        return true;
    }
    for (size_t index = 0;; ++index) {
        if (!element(index)) return false;
        const Next next = afterItem(']', "an array");
        if (next != Next::More) return next == Next::Closed;
    }
}

} // namespace v6809::sim
