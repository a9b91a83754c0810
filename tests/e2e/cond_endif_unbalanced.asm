* ENDIF without IF: the depth falls below zero, which the end of the pass reports again
 NOP
 ENDIF
 NOP
