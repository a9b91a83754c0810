* An argument ends at a blank; the next one starts after the comma
A        EQU     1
B        EQU     2
C        EQU     3
PAIR     MACRO   X,Y
         FCB     X
         FCB     Y
         ENDM
         PAIR    A B,C
