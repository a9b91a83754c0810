* A parameter is named: \1 in a body is the operator NOT and 1
PUT MACRO CH
 LDA #\1
 LDA #CH
 ENDM
 PUT 5
