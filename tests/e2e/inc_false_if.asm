         IF      0
         INCLUDE skip.inc
         ENDIF
         FCB     1
