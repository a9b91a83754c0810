* IFMA n: argument n is given and not empty; IFNMA n: it is not
TEST     MACRO
         IFMA    1
         FCB     1
         ENDIF
         IFMA    2
         FCB     2
         ENDIF
         IFMA    4
         FCB     4
         ENDIF
         IFMA    0
         FCB     0
         ENDIF
         IFNMA   2
         FCB     $22
         ENDIF
         ENDM
         TEST    X,,Z
         TEST
