* An inner expansion returns into the outer one
INNER    MACRO   V
         FCB     V
         ENDM
OUTER    MACRO   P,Q
         FCB     $A0
         INNER   P
         FCB     $B0
         INNER   Q
         FCB     $C0
         ENDM
         OUTER   1,2
         FCB     $FF
