* Two lines that warn
 FCB 1 + 2
 LBSR $F800
