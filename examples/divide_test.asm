* divide_test.asm - the unit test of UDIV16 (examples/divide.asm)
*
* Divides each case's dividend by its divisor and compares the quotient and
* the remainder, worked out by hand, with what UDIV16 returns. Prints PASS
* over the console port at $FF00 and writes 0 to the exit port at $FF01, or
* prints FAIL and the number of the first case that failed and writes that
* number:
*
*   v6809run --console $FF00 --exit $FF01 --max-cycles 100000 divide_test.obj divide.obj

        EXTERN  UDIV16

CONSOLE EQU     $FF00
EXIT    EQU     $FF01

        CODE
START   LDS     #$8000
        LDU     #CASES
        LDA     #1
        STA     NUMBER
?NEXT   LDD     ,U              ; the dividend
        LDX     2,U             ; the divisor
        JSR     UDIV16
        CMPD    4,U             ; the quotient
        BNE     FAILED
        CMPX    6,U             ; the remainder
        BNE     FAILED
        LEAU    8,U
        INC     NUMBER
        CMPU    #CASEND
        BNE     ?NEXT
        LEAX    PASSTX,PCR
        BSR     PUTS
        CLRA
        STA     EXIT

FAILED  LEAX    FAILTX,PCR
        BSR     PUTS
        LDA     NUMBER          ; two decimal digits
        CLRB
?TENS   CMPA    #10
        BLO     ?ONES
        SUBA    #10
        INCB
        BRA     ?TENS
?ONES   ADDB    #'0'
        STB     CONSOLE
        ADDA    #'0'
        STA     CONSOLE
        LDA     #13
        STA     CONSOLE
        LDA     #10
        STA     CONSOLE
        LDA     NUMBER
        STA     EXIT

* PUTS: the string at X, which a 0 ends
PUTS    LDA     ,X+
        BEQ     ?DONE
        STA     CONSOLE
        BRA     PUTS
?DONE   RTS

        DATA
* dividend, divisor, quotient, remainder
CASES   FDB     1000,7,142,6            ; 7 * 142 = 994
        FDB     $FFFF,1,$FFFF,0
        FDB     $FFFF,$FFFF,1,0
        FDB     0,5,0,0
        FDB     12345,100,123,45
        FDB     $8000,$8001,0,$8000
        FDB     $FFFF,$8000,1,$7FFF
        FDB     $F000,$0F00,16,0        ; $0F00 * 16 = $F000
        FDB     65535,255,257,0         ; 255 * 257 = 65535
        FDB     50000,3,16666,2         ; 3 * 16666 = 49998
        FDB     $FFFE,$FFFF,0,$FFFE
        FDB     5,0,$FFFF,5             ; by 0: all quotient bits set
CASEND
NUMBER  RMB     1
PASSTX  FCC     /PASS/
        FCB     13,10,0
FAILTX  FCC     /FAIL /
        FCB     0

        END     START
