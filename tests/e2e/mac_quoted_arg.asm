* A quoted argument keeps its comma
C        EQU     5
BYTES    MACRO   P,Q
         FCB     P
         FCB     Q
         ENDM
         BYTES   'A,B',C
