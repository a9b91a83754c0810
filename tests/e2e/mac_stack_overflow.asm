* A macro that calls itself without end overflows the macro stack
* (each level keeps 47 bytes and its argument text with the line feed)
R        MACRO   X
         R       X
         ENDM
         R       ABCD
