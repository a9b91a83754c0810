* ENDC closes a block as ENDIF does
 IF 0
 NOP
 ENDC
 SWI
