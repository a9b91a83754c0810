* --cycles: the base count, and after + what the postbyte or the run adds
        ORG     $0100
START   LDX     #$123
        NEG     >$1234
        LDA     ,X++
        PSHS    D,X
        LBNE    START
        RTI
        CWAI    #$EF
        SYNC
        ABA
        LDY     [>$1234,X]
        FCB     $12,$12
        IF      0
        NOP
        ENDIF
COUNT   EQU     5
        END
