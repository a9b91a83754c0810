* In a body #VAL stays an immediate operand; #VAL# gets the digits
VAL      EQU     5
VAL001   EQU     7
LD       MACRO   X
         LDA     #VAL
         LDA     #VAL#
         LDB     #X
         ENDM
         LD      9
