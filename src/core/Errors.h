#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace v6809 {

struct Assembler;

// The assembly errors a line can carry; only the message is ever shown.
enum class ErrorCode : uint8_t {
    None,
    IllegalRegister,
    SyntaxError,
    IllegalAddressingMode,
    IllegalArgument,
    MultipleDefinedSymbol,
    IllegalMnemonic,
    MultipleExternals,
    HexAndSymbolIdentical,
    NumberTooLarge,
    UndefinedSymbol,
    RelativeJumpTooLarge,
    IllegalAsciiDesignator,
    ExtraCharacters,
    DivisionByZero,
    NotSameSegment,
    LabelValueChanged,
    ConditionalUnbalance,
    IllegalExternalReference,
    MissingEndm,
    NotEnoughParameters,
    IllegalLabelFirstCharacter,
    TooManyExternals,
    IllegalNestedInclude,
    NonExistentIncludeFile,
    MacroStackOverflow,
    NestedSectionUnbalance,
    MacroNameMissing,
    IllegalLocalLabel,
    MissingLabel,
    MissingMacroDelimiter,
    IllegalAsciiCharacter,
    NotInDirectPage,
    BranchOutsideSection,
    LineTooLong,
    LineCodeOverflow,
    TooManySections,
    TooManyFormals,
    MacroArgumentsTooLong,
    NoExpansionToEnd,
    IncludeNameTooLong,
    OffsetOutsideSection,
    SectionsMixed,
    ExternalWithRelocatable,
    Count
};

struct ErrorEntry {
    ErrorCode code;
    std::string_view message;
    bool passTwoOnly; // reports made in pass 1 are ignored
};

// clang-format off
// code                              message                                                          pass 2 only
inline constexpr std::array<ErrorEntry, static_cast<size_t>(ErrorCode::Count)> kErrorTable{{
    {ErrorCode::None, "", false},
    {ErrorCode::IllegalRegister, "ILLEGAL REGISTER", false},
    {ErrorCode::SyntaxError, "SYNTAX ERROR", false},
    {ErrorCode::IllegalAddressingMode, "ILLEGAL ADDRESSING MODE", false},
    {ErrorCode::IllegalArgument, "ILLEGAL ARGUMENT", false},
    {ErrorCode::MultipleDefinedSymbol, "MULTIPLE DEFINED SYMBOL", false},
    {ErrorCode::IllegalMnemonic, "ILLEGAL MNEMONIC", false},
    {ErrorCode::MultipleExternals, "MULTIPLE EXTERNALS IN SAME OPERAND", false},
    {ErrorCode::HexAndSymbolIdentical, "HEX # AND SYMBOL ARE IDENTICAL", false},
    {ErrorCode::NumberTooLarge, "# TOO LARGE", true},
    {ErrorCode::UndefinedSymbol, "UNDEFINED SYMBOL", false},
    {ErrorCode::RelativeJumpTooLarge, "RELATIVE JUMP TOO LARGE", true},
    {ErrorCode::IllegalAsciiDesignator, "ILLEGAL ASCII DESIGNATOR", false},
    {ErrorCode::ExtraCharacters, "EXTRA CHARACTERS AT END OF OPERAND", false},
    {ErrorCode::DivisionByZero, "ATTEMPTED DIVISION BY 0", true},
    {ErrorCode::NotSameSegment, "OPERAND TOKENS NOT IN SAME SEGMENT", false},
    {ErrorCode::LabelValueChanged, "LABEL VALUE CHANGED BETWEEN PASSES", false},
    {ErrorCode::ConditionalUnbalance, "NESTED CONDITIONAL ASSEMBLY UNBALANCE DETECTED", false},
    {ErrorCode::IllegalExternalReference, "ILLEGAL EXTERNAL REFERENCE", false},
    {ErrorCode::MissingEndm, "MISSING ENDM OR MACEND DIRECTIVE DETECTED AT END OF ASSEMBLY", false},
    {ErrorCode::NotEnoughParameters, "NOT ENOUGH PARAMETERS", false},
    {ErrorCode::IllegalLabelFirstCharacter, "ILLEGAL LABEL 1ST CHARACTER", false},
    {ErrorCode::TooManyExternals, "MAXIMUM EXTERNAL SYMBOL COUNT EXCEEDED", false},
    {ErrorCode::IllegalNestedInclude, "ILLEGAL NESTED INCLUDE", false},
    {ErrorCode::NonExistentIncludeFile, "NON-EXISTENT INCLUDE FILE", false},
    {ErrorCode::MacroStackOverflow, "MACRO STACK OVERFLOW", false},
    {ErrorCode::NestedSectionUnbalance, "NESTED SECTION UNBALANCE", false},
    {ErrorCode::MacroNameMissing, "MACRO NAME MUST APPEAR ON SAME LINE AS MACRO DEFINITION", false},
    {ErrorCode::IllegalLocalLabel, "ILLEGAL LOCAL LABEL", false},
    {ErrorCode::MissingLabel, "MISSING LABEL", false},
    {ErrorCode::MissingMacroDelimiter, "MISSING DELIMETER ON MACRO CALL LINE", false},
    {ErrorCode::IllegalAsciiCharacter, "ILLEGAL ASCII CHARACTER", false},
    {ErrorCode::NotInDirectPage, "ADDRESS NOT IN CURRENT DIRECT PAGE.  USE THE SETDP DIRECTIVE", true},
    // A short branch only: the linker could check no 8-bit displacement it would
    // have to patch (LBRA and LBcc to another section are linked).
    {ErrorCode::BranchOutsideSection, "BRANCHES MUST BE WITHIN CURRENT SECTION", true},
    // A source line longer than the line buffer is cut; this says so on the line.
    {ErrorCode::LineTooLong, "LINE TOO LONG", false},
    // A line's code goes into one record of at most 255 bytes.
    {ErrorCode::LineCodeOverflow, "TOO MANY BYTES ON LINE", false},
    // The section count is one byte in the object file.
    {ErrorCode::TooManySections, "TOO MANY SECTIONS", false},
    // A formal parameter is stored as one byte 0x80 + n, below the block marks.
    {ErrorCode::TooManyFormals, "TOO MANY MACRO PARAMETERS", false},
    // A call's argument text has room for 252 characters.
    {ErrorCode::MacroArgumentsTooLong, "MACRO ARGUMENTS TOO LONG", false},
    // ENDM, MACEND or MACEXIT with no expansion running.
    {ErrorCode::NoExpansionToEnd, "NO MACRO EXPANSION TO END", false},
    // The name of an include file has room for 68 characters.
    {ErrorCode::IncludeNameTooLong, "INCLUDE FILENAME TOO LONG", false},
    // <n,PCR to another section: as a short branch, nothing could check it.
    {ErrorCode::OffsetOutsideSection, "8-BIT OFFSET ACROSS SECTIONS CANNOT BE CHECKED.  USE >n,PCR", true},
    // Only a difference within one section is a constant; the linker adds one section's move.
    {ErrorCode::SectionsMixed, "SYMBOLS OF DIFFERENT SECTIONS.  KEEP THEM IN ONE SECTION", true},
    // An external's record adds the external alone, never a section's move.
    {ErrorCode::ExternalWithRelocatable, "EXTERNAL AND RELOCATABLE SYMBOL IN SAME OPERAND", true},
}};
// clang-format on

constexpr bool errorTableInOrder() {
    for (size_t i = 0; i < kErrorTable.size(); ++i)
        if (static_cast<size_t>(kErrorTable[i].code) != i) return false;
    return true;
}
static_assert(errorTableInOrder(), "kErrorTable must list the codes in enum order");

constexpr std::string_view errorMessage(ErrorCode code) {
    return kErrorTable[static_cast<size_t>(code)].message;
}

// What --diagnostics says of a line's error beyond its message: the name or
// text at fault, shown in apostrophes, and a remark in parentheses.
struct ErrorDetail {
    std::string subject;
    std::string note;
};

// The field at fault of an error reported without a position: the operand
// item the scan stands in.
inline constexpr int kAtScan = -1;

// Records the first error of the line; later reports, and pass-2-only reports
// made in pass 1, are ignored. `at`: where the field at fault starts in the
// line buffer. Returns the detail to fill in when this report is the line's
// error and --diagnostics will show it, else nullptr: no caller does any
// string work for a line that shows no diagnostic.
ErrorDetail* reportError(Assembler& as, ErrorCode code, int at = kAtScan);

} // namespace v6809
