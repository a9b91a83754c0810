         INCLUDE sub\part.inc
         FCB     2
