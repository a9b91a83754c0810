         FCB     1
         INCLUDE two.inc
         FCB     4
