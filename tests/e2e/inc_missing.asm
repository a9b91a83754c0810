         FCB     1
         INCLUDE nosuch.inc
         FCB     2
