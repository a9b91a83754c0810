#include "listing/OperatorConsole.h"

#include "core/Assembler.h"

namespace v6809 {

void keyboardStep(Assembler& as) {
    if ((as.run.lineCount & as.console.keyPollMask) != 0) return;
    as.console.operatorState = 0;
}

void showCommandList(Assembler& as) {
    if (as.settings.quietMode) return;
    as.platform.writeOut("\n                         ***** Active Commands *****\n\n"
                         "                           Ctrl S = Stop Output\n"
                         "                           Ctrl Q = Start Output\n"
                         "                           Esc  C = Stop Assembly\n"
                         "                           Esc  T = Terminal Output\n"
                         "                           Esc  P = Printer Output\n"
                         "                           Esc  D = Disk Output\n"
                         "                           Esc  M = Multiple Output\n"
                         "                           Esc  N = No Output\n\n");
}

} // namespace v6809
