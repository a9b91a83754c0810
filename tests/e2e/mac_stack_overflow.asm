* A runaway macro overflows the macro stack; the line that ends the run shows even with -q
* (each level keeps 47 bytes and its argument text with the line feed)
R        MACRO   X
         R       X
         ENDM
         R       ABCD
