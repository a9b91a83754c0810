* MACLIST OFF lists only the call line; ON lists the expansion again
TWO      MACRO
         FCB     1
         FCB     2
         ENDM
         MACLIST OFF
         TWO
         MACLIST ON
         TWO
