#pragma once
// The relocation sub-codes of the object file, one row each. The assembler's
// writer picks a row by field kind and byte selection, v6809dump names the
// row and reads its extra bytes, and v6809link patches the field by the row's
// rule and checks the result against the row's range. Nothing here knows the
// assembler's context, so that the reader and the linker stand on it alone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace v6809 {

// The kinds of operand fields the linker may have to patch.
enum class FieldKind : uint8_t {
    ImmediateByteField,
    OffsetByteField,
    DirectByteField,
    AddressField,
    OffsetWordField,
    RelativeWordField,
    DataLongField,
};

// The bytes of a field of each kind; a RelativeWordField's record says its own.
constexpr int fieldBytes(FieldKind kind) {
    switch (kind) {
    case FieldKind::ImmediateByteField:
    case FieldKind::OffsetByteField:
    case FieldKind::DirectByteField: return 1;
    case FieldKind::AddressField:
    case FieldKind::OffsetWordField:
    case FieldKind::RelativeWordField: return 2;
    case FieldKind::DataLongField: return 4;
    }
    return 1;
}

namespace objfile {

enum class RecordType : uint8_t {
    Code = 0x01,
    SectionRelocation = 0x02,
    ExternalRelocation = 0x03,
    Section = 0x04,
    Location = 0x05,
    StartAddress = 0x06,
    DirectPage = 0x08,
    Align = 0x09, // the current section moves only by multiples of the alignment (ALIGN)
    End = 0x7E,
};

// Bytes a relocation sub-code carries after the common ones, in the order of
// these flags in the file.
constexpr uint8_t kExtraDroppedLowByte = 0x01; // 1 byte: what ">" dropped
constexpr uint8_t kExtraValueHigh = 0x10;      // 1 byte: bits 8-15 of a byte field's value
constexpr uint8_t kExtraLine = 0x02;           // 2 bytes: the source line
constexpr uint8_t kExtraLocation = 0x04;       // 4 bytes: the line's location
constexpr uint8_t kExtraSize = 0x08;           // 1 byte: the field's width

// The byte of a value that "<" or ">" selected, or the whole value.
enum class Selection : uint8_t { Whole, LowByte, HighByte };

// How the linker computes a field's new content.
enum class FixUpRule : uint8_t {
    Value,      // the field plus the base, range-checked
    LowByte,    // the low byte of field plus base ('<'): a selection cannot overflow
    HighByte,   // the high byte of (field, dropped low byte) plus base ('>')
    DirectByte, // the low byte of an address that must lie in the direct page
    Relative,   // target minus the end of the field, whose width the record gives
};

struct RelocationKind {
    RecordType recordType;
    uint8_t subCode;
    FieldKind field;
    Selection selection;
    const char* name; // as v6809dump shows it
    uint8_t extras;
    FixUpRule rule;
    uint8_t width;  // bytes of the field; a Relative field has the record's size
    int64_t lowest; // the range of a Value result
    int64_t highest;
    const char* hint; // what to write instead when the result does not fit; "" for none
};

constexpr RecordType kSec = RecordType::SectionRelocation;
constexpr RecordType kExt = RecordType::ExternalRelocation;
constexpr int64_t kLongLow = -(int64_t{1} << 31);
constexpr int64_t kLongHigh = (int64_t{1} << 32) - 1;

namespace kinds {
using FK = FieldKind;
using S = Selection;
using R = FixUpRule;
constexpr uint8_t kLine = kExtraLine;
constexpr const char* kByteHint = "take one byte of it with < or >";
constexpr const char* kOffsetHint = "write >n,R for a 16-bit offset";
constexpr const char* kDirectHint = "write >n for extended addressing";

// clang-format off
// A byte that "<" or ">" selected has one row per record type whatever field it
// fills (the writer places it in the field's last byte), so the file cannot
// tell those fields apart.
//   record sub   field kind          selection  name                           extra bytes
//                                                   rule        width lowest   highest    hint
inline constexpr RelocationKind kTable[] = {
    {kSec, 0x03, FK::ImmediateByteField, S::LowByte,  "ImmediateByteField low byte",  0,
                                                     R::LowByte,    1, 0,        0,         ""},
    {kSec, 0x04, FK::ImmediateByteField, S::HighByte, "ImmediateByteField high byte", kExtraDroppedLowByte,
                                                     R::HighByte,   1, 0,        0,         ""},
    {kSec, 0x05, FK::ImmediateByteField, S::Whole,    "ImmediateByteField",           kExtraValueHigh | kLine,
                                                     R::Value,      1, -128,     255,       kByteHint},
    {kSec, 0x0F, FK::OffsetByteField,    S::Whole,    "OffsetByteField",              kExtraValueHigh | kLine,
                                                     R::Value,      1, -128,     127,       kOffsetHint},
    {kSec, 0x08, FK::DirectByteField,    S::Whole,    "DirectByteField",              kLine,
                                                     R::DirectByte, 1, 0,        0,         kDirectHint},
    {kSec, 0x02, FK::AddressField,       S::Whole,    "AddressField",                 0,
                                                     R::Value,      2, -32768,   65535,     ""},
    {kSec, 0x10, FK::OffsetWordField,    S::Whole,    "OffsetWordField",              0,
                                                     R::Value,      2, -32768,   65535,     ""},
    {kSec, 0x12, FK::RelativeWordField,  S::Whole,    "RelativeWordField",            kLine | kExtraLocation | kExtraSize,
                                                     R::Relative,   2, 0,        0,         ""},
    {kSec, 0x0A, FK::DataLongField,      S::Whole,    "DataLongField",                0,
                                                     R::Value,      4, kLongLow, kLongHigh, ""},
    {kExt, 0x1A, FK::ImmediateByteField, S::LowByte,  "ImmediateByteField low byte",  0,
                                                     R::LowByte,    1, 0,        0,         ""},
    {kExt, 0x1B, FK::ImmediateByteField, S::HighByte, "ImmediateByteField high byte", kExtraDroppedLowByte,
                                                     R::HighByte,   1, 0,        0,         ""},
    {kExt, 0x03, FK::ImmediateByteField, S::Whole,    "ImmediateByteField",           0,
                                                     R::Value,      1, -128,     255,       kByteHint},
    {kExt, 0x0E, FK::OffsetByteField,    S::Whole,    "OffsetByteField",              0,
                                                     R::Value,      1, -128,     127,       kOffsetHint},
    {kExt, 0x07, FK::DirectByteField,    S::Whole,    "DirectByteField",              0,
                                                     R::DirectByte, 1, 0,        0,         kDirectHint},
    {kExt, 0x02, FK::AddressField,       S::Whole,    "AddressField",                 0,
                                                     R::Value,      2, -32768,   65535,     ""},
    {kExt, 0x0F, FK::OffsetWordField,    S::Whole,    "OffsetWordField",              0,
                                                     R::Value,      2, -32768,   65535,     ""},
    {kExt, 0x11, FK::RelativeWordField,  S::Whole,    "RelativeWordField",            kExtraLocation | kExtraSize,
                                                     R::Relative,   2, 0,        0,         ""},
    {kExt, 0x09, FK::DataLongField,      S::Whole,    "DataLongField",                0,
                                                     R::Value,      4, kLongLow, kLongHigh, ""},
};
// clang-format on

} // namespace kinds

inline constexpr const auto& kRelocationKinds = kinds::kTable;

constexpr const RelocationKind* findRelocationKind(RecordType recordType, uint8_t subCode) {
    for (const auto& kind : kRelocationKinds)
        if (kind.recordType == recordType && kind.subCode == subCode) return &kind;
    return nullptr;
}

// The row the writer uses for a field, by its index, or -1: a selected byte
// takes the byte-selection row of its record type, whatever the field.
constexpr int relocationRow(RecordType recordType, FieldKind field, Selection selection) {
    if (selection != Selection::Whole) field = FieldKind::ImmediateByteField;
    for (size_t i = 0; i < std::size(kRelocationKinds); ++i) {
        const RelocationKind& kind = kRelocationKinds[i];
        if (kind.recordType == recordType && kind.field == field && kind.selection == selection)
            return static_cast<int>(i);
    }
    return -1;
}

namespace kinds {
constexpr size_t kFieldKinds = static_cast<size_t>(FieldKind::DataLongField) + 1;
constexpr size_t kSelections = 3;
constexpr size_t rowSlot(RecordType recordType, FieldKind field, Selection selection) {
    return ((recordType == kExt ? kFieldKinds : 0) + static_cast<size_t>(field)) * kSelections +
           static_cast<size_t>(selection);
}
// relocationRow for every record type, field and selection, looked up once.
inline constexpr auto kRowBySlot = [] {
    std::array<int8_t, 2 * kFieldKinds * kSelections> rows{};
    for (RecordType type : {kSec, kExt})
        for (size_t f = 0; f < kFieldKinds; ++f)
            for (size_t sel = 0; sel < kSelections; ++sel)
                rows[rowSlot(type, static_cast<FieldKind>(f), static_cast<Selection>(sel))] = static_cast<int8_t>(
                    relocationRow(type, static_cast<FieldKind>(f), static_cast<Selection>(sel)));
    return rows;
}();
} // namespace kinds

// The same row; every field and selection has one (checked below).
inline const RelocationKind& relocationFor(RecordType recordType, FieldKind field, Selection selection) {
    return kRelocationKinds[static_cast<size_t>(kinds::kRowBySlot[kinds::rowSlot(recordType, field, selection)])];
}

// How many extra bytes follow the common part of a record.
constexpr uint32_t extraSize(const RelocationKind& kind) {
    return (kind.extras & kExtraDroppedLowByte ? 1 : 0) + (kind.extras & kExtraValueHigh ? 1 : 0) +
           (kind.extras & kExtraLine ? 2 : 0) + (kind.extras & kExtraLocation ? 4 : 0) +
           (kind.extras & kExtraSize ? 1 : 0);
}

namespace kinds {

constexpr bool subCodesUnique() {
    for (const auto& a : kRelocationKinds)
        for (const auto& b : kRelocationKinds)
            if (&a != &b && a.recordType == b.recordType && a.subCode == b.subCode) return false;
    return true;
}

// Every field kind and selection the writer can ask for has exactly one row of each record type.
constexpr bool everyFieldHasItsRow() {
    for (int8_t row : kRowBySlot)
        if (row < 0) return false;
    for (RecordType type : {kSec, kExt}) {
        for (int f = 0; f <= static_cast<int>(FieldKind::DataLongField); ++f) {
            int rows = 0;
            for (const auto& k : kRelocationKinds)
                if (k.recordType == type && k.field == static_cast<FieldKind>(f) && k.selection == S::Whole)
                    ++rows;
            if (rows != 1) return false;
        }
        for (S s : {S::LowByte, S::HighByte})
            if (relocationRow(type, FK::AddressField, s) < 0) return false;
    }
    return true;
}

// The rows' own facts: a field as wide as its kind, a range for a Value rule,
// the PC-relative fields with their size, the high byte with its dropped byte.
constexpr bool rowsConsistent() {
    for (const auto& k : kRelocationKinds) {
        if (k.width != fieldBytes(k.field) && k.selection == S::Whole) return false;
        if (k.selection != S::Whole && k.width != 1) return false;
        if ((k.rule == R::Value) != (k.lowest < k.highest)) return false;
        if ((k.rule == R::Relative) != ((k.extras & kExtraSize) != 0)) return false;
        if ((k.rule == R::HighByte) != ((k.extras & kExtraDroppedLowByte) != 0)) return false;
        if ((k.extras & kExtraValueHigh) && (k.width != 1 || k.recordType != kSec)) return false;
    }
    return true;
}

static_assert(subCodesUnique(), "a sub-code appears twice for one record type");
static_assert(everyFieldHasItsRow(), "a field kind lacks its row, or has two");
static_assert(rowsConsistent(), "a row's width, range or extra bytes do not fit its rule");

} // namespace kinds

} // namespace objfile

} // namespace v6809
