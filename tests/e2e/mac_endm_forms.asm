* ENDM in lower case, with a label, and with a leading point
LOW      MACRO
         FCB     1
         endm
LAB      MACRO
         FCB     2
DONE     ENDM
DOT      MACRO
         FCB     3
.ENDM
         LOW
         LAB
         DOT
         FDB     DONE
