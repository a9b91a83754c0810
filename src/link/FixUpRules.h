#pragma once
// What the linker does with each relocation sub-code: the rows of the one
// sub-code table of the object format, which also give each field's width, its
// rule and the range its result must lie in.
#include "link/Link.h"
#include "object/RelocationKinds.h"

namespace v6809::link {

using FixUpKind = objfile::RelocationKind;
using objfile::FixUpRule;

constexpr const FixUpKind* findFixUpKind(objfile::RecordType recordType, uint8_t subCode) {
    return objfile::findRelocationKind(recordType, subCode);
}

// The bytes of the field a fix-up record patches.
constexpr int fieldWidth(const FixUpKind& kind, const objfile::Record& r) {
    return kind.rule == FixUpRule::Relative ? r.size : kind.width;
}

} // namespace v6809::link
