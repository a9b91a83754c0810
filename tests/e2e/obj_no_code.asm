* a comment line
VAL EQU 5
 LDA #VAL
 END
