* demo.asm - a small 6809 program for v6809
*
* Copies a message into a buffer, sums a table of words and
* converts a byte to two hexadecimal characters.

SCREEN  EQU     $0400           ; start of video memory

        SETDP   $00
        ORG     $2000

START   LDS     #STACKTOP       ; a stack of our own
        LDX     #MESSAGE
        LDU     #SCREEN
        LDB     #COUNT
        BSR     COPY
        BSR     SUMTAB
        STD     TOTAL
        LDA     #$5A
        LBSR    HEXBYTE
        SWI

* COPY: move B bytes from ,X to ,U
COPY    TSTB
        BEQ     ?DONE
?LOOP   LDA     ,X+
        STA     ,U+
        DECB
        BNE     ?LOOP
?DONE   RTS

* SUMTAB: D = sum of the words of TABLE
SUMTAB  LDX     #TABLE
        LDD     #0
?NEXT   ADDD    ,X++
        CMPX    #TABEND
        BLO     ?NEXT
        RTS

* HEXBYTE: A as two hexadecimal characters at ,U
HEXBYTE PSHS    A
        LSRA
        LSRA
        LSRA
        LSRA
        BSR     ?DIGIT
        PULS    A
        ANDA    #$0F
?DIGIT  ADDA    #'0'
        CMPA    #'9'
        BLS     ?STORE
        ADDA    #7              ; from '9'+1 on to 'A'
?STORE  STA     ,U+
        RTS

        DATA
MESSAGE FCC     /HELLO, 6809/
MSGEND
COUNT   EQU     MSGEND-MESSAGE  ; bytes to copy
TABLE   FDB     1,2,3,$100
TABEND
TOTAL   RMB     2
        RMB     64
STACKTOP
        ENDS

        END     START
