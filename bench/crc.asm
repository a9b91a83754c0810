* crc.asm - the program make bench runs through v6809run: the CRC-16 of
* CCITT (polynomial $1021, starting from $FFFF), a bit at a time, of the 32 KB
* from $0000 to $7FFF, PASSES times over. The first pass fills the 32 KB with
* a counting pattern. It ends with an SWI through the zero vector, with the
* last CRC in D and at RESULT.
PASSES  EQU     100

        ORG     $8000
START   LDS     #$FF00
        LDX     #$0000
FILL    TFR     X,D
        STB     ,X+
        CMPX    #$8000
        BNE     FILL
        LDA     #PASSES
        STA     COUNT
PASS    LDX     #$0000
        LDD     #$FFFF
BYTE    EORA    ,X+
        LDY     #8
BIT     ASLB
        ROLA
        BCC     NOXOR
        EORA    #$10
        EORB    #$21
NOXOR   LEAY    -1,Y
        BNE     BIT
        CMPX    #$8000
        BNE     BYTE
        STD     RESULT
        DEC     COUNT
        BNE     PASS
        SWI
COUNT   RMB     1
RESULT  RMB     2
        END     START
