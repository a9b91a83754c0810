* A label named like an accumulator is not what the offset B,X uses
B EQU 5
 LDA B,X
 LDA (B),X
 LDA [B,Y]
