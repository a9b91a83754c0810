* After MACDELIM { an argument in braces may hold commas
         MACDELIM {
PAIR     MACRO   X,Y
         FCB     X
         FCB     Y
         ENDM
         PAIR    {1,2},3
