         FCB     1
         INCLUDE outer.inc
         FCB     5
