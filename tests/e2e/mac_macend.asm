* MACEND closes a definition and ends an expansion as ENDM does
TWICE MACRO
 NOP
 NOP
 MACEND
 TWICE
