#pragma once
// What the linker does with each relocation sub-code: how wide its field is,
// how the new content is computed, and the range the result must lie in.
#include "link/Link.h"

namespace v6809::link {

enum class FixUpRule : uint8_t {
    Value,      // the field plus the base, range-checked
    LowByte,    // the low byte of field plus base ('<'): a selection cannot overflow
    HighByte,   // the high byte of (field, dropped low byte) plus base ('>')
    DirectByte, // the low byte of an address that must lie in the direct page
    Relative,   // target minus the end of the field, whose width the record gives
};

struct FixUpKind {
    objfile::RecordType recordType;
    uint8_t subCode;
    FixUpRule rule;
    uint8_t width; // bytes of the field; a Relative field has the record's size
    Wide lowest;   // the range of a Value result
    Wide highest;
};

constexpr objfile::RecordType kSectionFixUp = objfile::RecordType::SectionRelocation;
constexpr objfile::RecordType kExternalFixUp = objfile::RecordType::ExternalRelocation;
constexpr Wide kLongLow = -(Wide{1} << 31);
constexpr Wide kLongHigh = (Wide{1} << 32) - 1;

constexpr FixUpKind kFixUpKinds[] = {
    // record type, sub-code, rule, width, lowest, highest
    {kSectionFixUp, 0x02, FixUpRule::Value, 2, -32768, 65535}, // AddressField
    {kSectionFixUp, 0x03, FixUpRule::LowByte, 1, 0, 0},
    {kSectionFixUp, 0x04, FixUpRule::HighByte, 1, 0, 0},
    {kSectionFixUp, 0x08, FixUpRule::DirectByte, 1, 0, 0},
    {kSectionFixUp, 0x10, FixUpRule::Value, 2, -32768, 65535}, // OffsetWordField
    {kSectionFixUp, 0x12, FixUpRule::Relative, 2, 0, 0},
    {kSectionFixUp, 0x0A, FixUpRule::Value, 4, kLongLow, kLongHigh}, // DataLongField
    {kExternalFixUp, 0x1A, FixUpRule::LowByte, 1, 0, 0},
    {kExternalFixUp, 0x1B, FixUpRule::HighByte, 1, 0, 0},
    {kExternalFixUp, 0x03, FixUpRule::Value, 1, -128, 255}, // ImmediateByteField
    {kExternalFixUp, 0x0E, FixUpRule::Value, 1, -128, 127}, // OffsetByteField: a signed offset
    {kExternalFixUp, 0x07, FixUpRule::DirectByte, 1, 0, 0},
    {kExternalFixUp, 0x02, FixUpRule::Value, 2, -32768, 65535}, // AddressField
    {kExternalFixUp, 0x0F, FixUpRule::Value, 2, -32768, 65535}, // OffsetWordField
    {kExternalFixUp, 0x11, FixUpRule::Relative, 2, 0, 0},
    {kExternalFixUp, 0x09, FixUpRule::Value, 4, kLongLow, kLongHigh}, // DataLongField
};

constexpr bool fixUpKindsUnique() {
    for (const auto& a : kFixUpKinds)
        for (const auto& b : kFixUpKinds)
            if (&a != &b && a.recordType == b.recordType && a.subCode == b.subCode) return false;
    return true;
}
static_assert(fixUpKindsUnique(), "a sub-code appears twice for one record type");

constexpr const FixUpKind* findFixUpKind(objfile::RecordType recordType, uint8_t subCode) {
    for (const auto& kind : kFixUpKinds)
        if (kind.recordType == recordType && kind.subCode == subCode) return &kind;
    return nullptr;
}

// The bytes of the field a fix-up record patches.
constexpr int fieldWidth(const FixUpKind& kind, const objfile::Record& r) {
    return kind.rule == FixUpRule::Relative ? r.size : kind.width;
}

} // namespace v6809::link
