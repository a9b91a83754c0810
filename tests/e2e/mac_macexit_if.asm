* MACEXIT inside an IF block ends the expansion and closes the block
COUNT    MACRO   N
         IF      N=0
         MACEXIT
         ENDIF
         FCB     N
         ENDM
         COUNT   0
         COUNT   3
         IF      1
         FCB     $AA
         ENDIF
