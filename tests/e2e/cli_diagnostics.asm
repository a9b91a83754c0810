* Pass-2 errors also on standard error, as FILE:LINE:COLUMN of the physical file
 INCLUDE parts.inc
M MACRO
 NOP
 BADOP
 ENDM
 M
 FOO
 END
