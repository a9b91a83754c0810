 FCB
 FCB ;note
 FCB 1
