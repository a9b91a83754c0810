* Too few arguments: an error, unless the call ends with a comma
PAIR     MACRO   X,Y
         FCB     X
         FCB     Y
         ENDM
         PAIR    1
         PAIR    1,
