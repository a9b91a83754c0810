* A definition never closed takes in the rest of the source, END too
         FCB     1
OPEN     MACRO
         FCB     2
         END
