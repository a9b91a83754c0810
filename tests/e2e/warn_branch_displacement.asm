* An absolute branch or n,PCR operand is the displacement itself
OUTCH EQU $F80A
START LBSR $F800
 LBSR OUTCH
 BSR START
 BRA *+4
 LEAX 5,PCR
 LEAX 5,PC
 LEAX START,PCR
