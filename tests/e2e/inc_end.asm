         FCB     1
         INCLUDE part.inc
         FCB     4
         END
         FCB     5
