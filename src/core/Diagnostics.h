#pragma once
// What standard error says about the source: with --diagnostics every error
// line of pass 2 as FILE:LINE:COLUMN: error: MESSAGE, and the warnings about
// lines that assemble but may not do what their writer meant, as
// FILE:LINE:COLUMN: warning: MESSAGE [-Wname]. Neither changes the listing,
// the error count or the object file.
#include "core/Assembler.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace v6809 {

// The origin of the line being assembled.
const LineOrigin& lineOrigin(Assembler& as);
// Settles the line's origin before something on the line changes where lines
// come from (a macro call, the end of an expansion, an INCLUDE).
inline void pinLineOrigin(Assembler& as) { (void)lineOrigin(as); }
// The origin of the line with the column of its operation field: where a
// block or a definition that the line opens is reported.
LineOrigin operationOrigin(Assembler& as);

// --diagnostics, pass 2: notes the place of the line just read, for the
// errors that name an earlier line.
void noteLineRead(Assembler& as);
// The place of an earlier line of pass 2, by the listing's line number, as
// "FILE:LINE"; empty when it is not known.
std::string placeOfLine(const Assembler& as, uint32_t line);
// --diagnostics, pass 2: an IF form opened a block, MACRO began a definition,
// an ENDIF closed a block that was not open.
void noteBlockOpened(Assembler& as);
void noteDefinitionOpened(Assembler& as);
void noteStrayEnd(Assembler& as);

// The index of `text` in the line buffer, or -1 when it does not lie there.
int positionInLine(const Assembler& as, std::string_view text);

// Writes the line's error as FILE:LINE:COLUMN: error: MESSAGE.
void writeErrorDiagnostic(Assembler& as);
// Writes one of the errors found at the end of a pass at its cause.
void writeEndOfPassDiagnostic(Assembler& as, ErrorCode code);

// The warnings the settings leave on, as a set of bits.
uint32_t settledWarnings(const Settings& s);

// Whether the warning is to be reported on this line: pass 2, the warning on,
// and not yet reported for the line. Callers ask first and test the line
// after, so that a run pays only for the warnings it reports.
inline bool warningDue(const Assembler& as, Warning w) {
    const DiagnosticState& d = as.diag;
    if ((d.dueWarnings & warningBit(w)) == 0) return false;
    return d.stampPass != 2 || d.stampLine != as.run.lineCount || (d.warnedOnLine & warningBit(w)) == 0;
}
// Reports the warning at position `at` of the line buffer (-1: the start of
// the operand); each "{}" of the table's texts takes the next of `texts`.
void reportWarning(Assembler& as, Warning w, int at, std::initializer_list<std::string_view> texts);

// A value as the listing shows one: "$" and the four hexadecimal digits of
// its low 16 bits.
std::string hexWord(uint64_t value);

} // namespace v6809
