* An apostrophe constant runs to the end of the line: one that takes a comment in warns
 FCB 'A ;x
 FCB 'A' ;x
 FCB 'A
