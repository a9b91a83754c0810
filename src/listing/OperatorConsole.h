#pragma once
#include <cstdint>

namespace v6809 {

struct Assembler;

// The operator at the keyboard while the assembly runs.
struct OperatorConsole {
    static constexpr uint8_t kStopped = 0xFF;
    uint8_t operatorState = 0; // 0 nothing pending, 1 ESC pressed, FF stopped
    uint16_t keyPollMask = 32; // the keyboard is looked at when lineCount AND mask is 0
    bool keyboard = true;      // false when the platform has none: it is never looked at

    bool stopped() const { return operatorState == kStopped; }
    bool pollDue(uint32_t lineCount) const { return keyboard && (lineCount & keyPollMask) == 0; }
};

// Looks at the keyboard (before a line whose number the poll mask lets
// through); ESC lets the operator stop the run or redirect the listing.
void keyboardStep(Assembler& as);
// The list of run-time commands, shown unless the quiet option is in force.
void showCommandList(Assembler& as);

} // namespace v6809
