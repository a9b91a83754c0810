* cputest.asm - a self-checking test of the simulated 6809
*
* Runs instructions of every group with known operands and compares each
* result and the condition codes with the values the MC6809 datasheet
* defines for them, worked out by hand beside each case. Flags the datasheet
* leaves undefined (H after a subtraction, a compare, NEG or a shift; V after
* DAA; mixed-size TFR and EXG) are not looked at.
*
* Prints PASS over the console port at $FF00 and writes 0 to the exit port
* at $FF01, or at the first case that fails prints FAIL and the case's
* number (four hexadecimal digits, counted from 1) and writes 1. The CWAI and
* SYNC cases need a FIRQ request every few thousand cycles:
*
*   v6809run --console $FF00 --exit $FF01 --firq-every 3000 cputest.obj
*
* Flags in the comments: H=$20 N=$08 Z=$04 V=$02 C=$01; E=$80 F=$40 I=$10.

CONSOLE  EQU     $FF00
EXITPORT EQU     $FF01
VAR      EQU     $0040           a direct-page byte
WORD     EQU     $0042           a direct-page word
BUF      EQU     $2000           a buffer of 32 bytes
STACK    EQU     $8000
USTACK   EQU     $7000

* NEXT: counts the case checked next; every register and CC stay as they are
NEXT     MACRO
         PSHS    CC,X
         LDX     CASENO
         LEAX    1,X
         STX     CASENO
         PULS    CC,X
         ENDM

* CLRF and SETF: H, N, Z, V and C all clear, or all set; E, F and I stay
CLRF     MACRO
         ANDCC   #$D0
         ENDM
SETF     MACRO
         ORCC    #$2F
         ENDM

* CHKA value,flags: A is value, and H N Z V C of CC are flags
CHKA     MACRO   VALUE,FLAGS
         NEXT
         PSHS    CC
         CMPA    #|VALUE|
         LBNE    FAIL
         PULS    A
         ANDA    #$2F
         CMPA    #|FLAGS|
         LBNE    FAIL
         ENDM

* CHKAS value,flags: as CHKA, without H (undefined after subtractions and shifts)
CHKAS    MACRO   VALUE,FLAGS
         NEXT
         PSHS    CC
         CMPA    #|VALUE|
         LBNE    FAIL
         PULS    A
         ANDA    #$0F
         CMPA    #|FLAGS|
         LBNE    FAIL
         ENDM

* CHKB value,flags: B is value; H N Z V C as CHKA
CHKB     MACRO   VALUE,FLAGS
         NEXT
         PSHS    CC
         CMPB    #|VALUE|
         LBNE    FAIL
         PULS    A
         ANDA    #$2F
         CMPA    #|FLAGS|
         LBNE    FAIL
         ENDM

* CHKBS value,flags: as CHKB without H
CHKBS    MACRO   VALUE,FLAGS
         NEXT
         PSHS    CC
         CMPB    #|VALUE|
         LBNE    FAIL
         PULS    A
         ANDA    #$0F
         CMPA    #|FLAGS|
         LBNE    FAIL
         ENDM

* CHKD, CHKX, CHKY, CHKU value,flags: the 16-bit register is value, N Z V C are flags
CHKD     MACRO   VALUE,FLAGS
         NEXT
         PSHS    CC
         CMPD    #|VALUE|
         LBNE    FAIL
         PULS    A
         ANDA    #$0F
         CMPA    #|FLAGS|
         LBNE    FAIL
         ENDM
CHKX     MACRO   VALUE,FLAGS
         NEXT
         PSHS    CC
         CMPX    #|VALUE|
         LBNE    FAIL
         PULS    A
         ANDA    #$0F
         CMPA    #|FLAGS|
         LBNE    FAIL
         ENDM
CHKY     MACRO   VALUE,FLAGS
         NEXT
         PSHS    CC
         CMPY    #|VALUE|
         LBNE    FAIL
         PULS    A
         ANDA    #$0F
         CMPA    #|FLAGS|
         LBNE    FAIL
         ENDM
CHKU     MACRO   VALUE,FLAGS
         NEXT
         PSHS    CC
         CMPU    #|VALUE|
         LBNE    FAIL
         PULS    A
         ANDA    #$0F
         CMPA    #|FLAGS|
         LBNE    FAIL
         ENDM

* CHKAM value,flags,mask: A is value, and the bits of CC under mask are flags
CHKAM    MACRO   VALUE,FLAGS,MASK
         NEXT
         PSHS    CC
         CMPA    #|VALUE|
         LBNE    FAIL
         PULS    A
         ANDA    #|MASK|
         CMPA    #|FLAGS|
         LBNE    FAIL
         ENDM

* CHKF flags,mask: the bits of CC under mask are flags
CHKF     MACRO   FLAGS,MASK
         NEXT
         PSHS    CC
         PULS    A
         ANDA    #|MASK|
         CMPA    #|FLAGS|
         LBNE    FAIL
         ENDM

* CHKM address,value: the byte at address is value
CHKM     MACRO   ADDRESS,VALUE
         NEXT
         LDA     ADDRESS
         CMPA    #|VALUE|
         LBNE    FAIL
         ENDM

* BTEST op,flags,taken: with H N Z V C set to flags, the branch op is taken
* (taken 1) or not (0)
BTEST    MACRO   OP,FLAGS,TAKEN
         NEXT
         CLRA
         CLRF
         ORCC    #|FLAGS|
         OP      YES#
         BRA     DONE#
YES#     INCA
DONE#    CMPA    #|TAKEN|
         LBNE    FAIL
         ENDM

         ORG     $4000
START    LDS     #STACK
         LDU     #USTACK
         ORCC    #$50            IRQ and FIRQ masked but where a case lets them in
         LDX     #0
         STX     CASENO
         CLRA
         TFR     A,DP
         LDX     #BUF
         LDB     #32
CLEAR    CLR     ,X+             the buffer 0, VAR and WORD 0
         DECB
         BNE     CLEAR
         CLR     <VAR
         CLR     <WORD
         CLR     <WORD+1

* --- loads and stores: N and Z of the value, V cleared, H and C kept -------
         CLRF
         LDA     #$80
         CHKA    $80,$08         N
         SETF
         LDA     #$00
         CHKA    $00,$25         Z, H and C kept
         LDB     #$7F
         STB     <VAR
         CLRF
         LDB     <VAR
         CHKB    $7F,$00
         LDX     #BUF
         LDA     #$FF
         STA     ,X
         CLRF
         LDA     ,X
         CHKA    $FF,$08
         LDA     #$5A
         STA     >BUF+1
         CLRF
         LDB     >BUF+1
         CHKB    $5A,$00
         LDA     #$00
         SETF
         STA     <VAR            STA of 0: Z, V cleared, H and C kept
         CHKF    $25,$2F
         LDD     #$8000
         CHKD    $8000,$08
         SETF
         LDX     #0
         CHKX    $0000,$05       Z, C kept
         LDY     #$1234
         CHKY    $1234,$00
         LDU     #$FFFF
         CHKU    $FFFF,$08
         LDU     #USTACK
         LDD     #$ABCD
         STD     >BUF+2
         CHKM    >BUF+2,$AB
         CHKM    >BUF+3,$CD
         LDX     #$1357
         STX     <WORD
         CHKM    <WORD,$13
         CHKM    <WORD+1,$57
         LDY     #$2468
         STY     BUF+4
         CHKM    BUF+5,$68
         LDX     #BUF
         LDU     #$0FED
         STU     6,X
         CHKM    BUF+6,$0F
         LDU     #USTACK
         STS     BUF+8
         CHKM    BUF+8,$80        S is $8000
         CHKM    BUF+9,$00
         LDD     >BUF+2
         CHKD    $ABCD,$08
         LDY     BUF+6
         CHKY    $0FED,$00
         LDX     <WORD
         CHKX    $1357,$00

* --- 8-bit additions: H, N, Z, V, C ---------------------------------------
         CLRF
         LDA     #$7F
         ADDA    #$01
         CHKA    $80,$2A         $F+$1 carries into bit 4: H; N; +127 +1 overflows: V
         CLRF
         LDA     #$FF
         ADDA    #$01
         CHKA    $00,$25         H, Z, C; -1 +1 does not overflow
         CLRF
         LDA     #$08
         ADDA    #$08
         CHKA    $10,$20         H only
         CLRF
         LDB     #$80
         ADDB    #$80
         CHKB    $00,$07         Z; -128 -128 overflows: V; C
         CLRF
         ORCC    #$01
         LDA     #$0F
         ADCA    #$00
         CHKA    $10,$20         $F+0+1: H
         CLRF
         ORCC    #$01
         LDB     #$FF
         ADCB    #$FF
         CHKB    $FF,$29         $1FF: H ($F+$F+1), N, C; -1 -1 +1 = -1: no V
         LDA     #$30
         STA     <VAR
         CLRF
         LDA     #$50
         ADDA    <VAR
         CHKA    $80,$0A         $50+$30: N, V
         LDX     #BUF
         LDA     #$01
         STA     10,X
         CLRF
         LDB     #$0E
         ADDB    10,X
         CHKB    $0F,$00

* --- 8-bit subtractions and compares: N, Z, V, C (C is the borrow) --------
         CLRF
         CLRA
         SUBA    #$01
         CHKAS   $FF,$09         N, C
         CLRF
         LDA     #$80
         SUBA    #$01
         CHKAS   $7F,$02         -128 -1 overflows: V
         CLRF
         LDB     #$05
         SUBB    #$05
         CHKBS   $00,$04         Z
         CLRF
         ORCC    #$01
         LDA     #$10
         SBCA    #$01
         CHKAS   $0E,$00         $10-1-1
         CLRB
         CLRF
         ORCC    #$01
         SBCB    #$00
         CHKBS   $FF,$09         0-0-1: N, C
         CLRF
         LDA     #$50
         CMPA    #$60
         CHKAS   $50,$09         A stays; $F0: N, C
         CLRF
         LDB     #$80
         CMPB    #$01
         CHKBS   $80,$02         $7F: V
         LDA     #$40
         STA     <VAR
         CLRF
         LDA     #$40
         CMPA    <VAR
         CHKAS   $40,$04         Z

* --- NEG, INC, DEC on the accumulators and on memory ---------------------
         CLRF
         LDA     #$01
         NEGA
         CHKAS   $FF,$09         N; C as 0 - 1 borrows
         CLRF
         LDA     #$80
         NEGA
         CHKAS   $80,$0B         N, V, C
         SETF
         CLRB
         NEGB
         CHKBS   $00,$04         Z; no borrow: C clear, V clear
         LDA     #$7F
         STA     <VAR
         CLRF
         NEG     <VAR
         CHKF    $09,$0F         $81: N, C
         CHKM    <VAR,$81
         CLRF
         LDA     #$7F
         INCA
         CHKA    $80,$0A         N, V; C kept
         SETF
         LDB     #$FF
         INCB
         CHKB    $00,$25         Z; H and C kept, V clear
         CLRF
         LDA     #$80
         DECA
         CHKA    $7F,$02         V
         CLRF
         LDB     #$01
         DECB
         CHKB    $00,$04         Z
         CLR     BUF+11
         CLRF
         DEC     BUF+11
         CHKF    $08,$0F         $FF: N
         CHKM    BUF+11,$FF
         CLRF
         INC     BUF+11
         CHKF    $04,$0F         Z
         CHKM    BUF+11,$00

* --- DAA, MUL, SEX, ABX ---------------------------------------------------
         CLRF
         LDA     #$19
         ADDA    #$28            $41 with a half carry
         DAA
         CHKAM   $47,$00,$0D     +$06: N, Z, C clear (V undefined)
         CLRF
         LDA     #$99
         ADDA    #$01            $9A: the low digit above 9
         DAA
         CHKAM   $00,$05,$0D     +$66 carries: Z, C
         CLRF
         LDA     #$50
         ADDA    #$50            $A0: the high digit above 9
         DAA
         CHKAM   $00,$05,$0D     +$60 carries: Z, C
         LDA     #$10
         LDB     #$10
         MUL
         CHKD    $0100,$00       Z clear; C is bit 7 of B: 0; N and V as LDB left them
         LDA     #$0C
         LDB     #$0D
         MUL
         CHKD    $009C,$01       156: C
         CLRA
         LDB     #$55
         MUL
         CHKD    $0000,$04       Z
         LDB     #$80
         SEX
         CHKD    $FF80,$08       N of D
         CLRB
         SEX
         CHKD    $0000,$04       Z
         LDB     #$7F
         SEX
         CHKD    $007F,$00
         LDX     #$1000
         LDB     #$FF
         SETF
         ABX
         CHKX    $10FF,$0F       B unsigned; ABX leaves the flags

* --- AND, OR, EOR, BIT, COM, CLR, TST; N, Z, V cleared, C kept -----------
         SETF
         LDA     #$F5
         ANDA    #$0F
         CHKA    $05,$21         H and C kept
         CLRF
         LDB     #$F0
         ANDB    #$0F
         CHKB    $00,$04
         CLRF
         LDA     #$01
         ORA     #$80
         CHKA    $81,$08
         LDA     #$0F
         STA     <VAR
         CLRF
         LDB     #$F0
         ORB     <VAR
         CHKB    $FF,$08
         CLRF
         LDA     #$0F
         EORA    #$FF
         CHKA    $F0,$08
         CLRF
         LDB     #$AA
         EORB    #$AA
         CHKB    $00,$04
         CLRF
         LDA     #$7F
         BITA    #$80
         CHKA    $7F,$04         A stays
         CLRF
         LDB     #$FF
         BITB    #$01
         CHKB    $FF,$00
         CLRF
         LDA     #$55
         COMA
         CHKA    $AA,$09         N; C set, V cleared
         SETF
         LDB     #$FF
         COMB
         CHKB    $00,$25         Z, C; H kept
         LDA     #$0F
         STA     BUF+12
         CLRF
         COM     BUF+12
         CHKF    $09,$0F
         CHKM    BUF+12,$F0
         SETF
         CLRA
         CHKA    $00,$24         Z; N V C cleared, H kept
         SETF
         CLRB
         CHKB    $00,$24
         CLR     BUF+12
         CHKM    BUF+12,$00
         SETF
         LDA     #$80
         TSTA
         CHKA    $80,$29         N; V cleared, H and C kept
         CLRF
         CLRB
         TSTB
         CHKB    $00,$04
         LDA     #$80
         STA     <VAR
         CLRF
         TST     <VAR
         CHKF    $08,$0F

* --- CC: ANDCC, ORCC, TFR ---------------------------------------------------
         CLRF
         ORCC    #$0F
         CHKF    $5F,$FF         F and I set throughout, E clear
         ANDCC   #$F0
         CHKF    $50,$FF
         LDA     #$5A
         TFR     A,CC            F, I, N, V; then back to I and F alone
         CHKF    $5A,$FF
         ANDCC   #$50
         TFR     CC,B
         CHKB    $50,$00

* --- shifts and rotates ------------------------------------------------------
         CLRF
         LDA     #$40
         ASLA
         CHKAS   $80,$0A         N; bit 7 xor bit 6 of $40: V
         CLRF
         LDA     #$C0
         ASLA
         CHKAS   $80,$09         N, C; bits 7 and 6 alike: no V
         CLRF
         LDB     #$80
         ASLB
         CHKBS   $00,$07         Z, V, C
         CLRF
         LDA     #$81
         ASRA
         CHKAS   $C0,$09         the sign stays: N; C
         LDB     #$02
         SETF
         ASRB
         CHKBS   $01,$02         V kept
         CLRF
         LDB     #$01
         ASRB
         CHKBS   $00,$05         Z, C
         CLRF
         LDA     #$81
         LSRA
         CHKAS   $40,$01         C
         LDB     #$01
         SETF
         LSRB
         CHKBS   $00,$07         Z, C; N cleared, V kept
         CLRF
         ORCC    #$01
         LDA     #$80
         ROLA
         CHKAS   $01,$03         C in at bit 0, bit 7 out; V as bit 7 xor bit 6
         CLRF
         LDB     #$40
         ROLB
         CHKBS   $80,$0A         N, V
         CLRF
         ORCC    #$01
         LDA     #$01
         RORA
         CHKAS   $80,$09         C in at bit 7: N; bit 0 out: C
         CLRF
         LDB     #$02
         RORB
         CHKBS   $01,$00
         LDA     #$81
         STA     <VAR
         CLRF
         ASL     <VAR
         CHKF    $03,$0F         $02: V, C
         CHKM    <VAR,$02
         LDX     #BUF
         LDA     #$03
         STA     13,X
         CLRF
         LSR     13,X
         CHKF    $01,$0F
         CHKM    BUF+13,$01
         CLRF
         ORCC    #$01
         ROL     >BUF+13
         CHKF    $00,$0F         $03
         CHKM    BUF+13,$03
         CLRF
         ROR     >BUF+13
         CHKF    $01,$0F         $01, C
         CHKM    BUF+13,$01
         LDA     #$FE
         STA     BUF+14
         CLRF
         ASR     BUF+14
         CHKF    $08,$0F         $FF
         CHKM    BUF+14,$FF

* --- 16-bit arithmetic and compares: N, Z, V, C -----------------------------
         CLRF
         LDD     #$7FFF
         ADDD    #$0001
         CHKD    $8000,$0A       N, V
         CLRF
         LDD     #$FFFF
         ADDD    #$0001
         CHKD    $0000,$05       Z, C
         LDX     #$1234
         STX     <WORD
         CLRF
         LDD     #$1111
         ADDD    <WORD
         CHKD    $2345,$00
         CLRF
         LDD     #$8000
         SUBD    #$0001
         CHKD    $7FFF,$02       V
         CLRF
         LDD     #$0000
         SUBD    #$0001
         CHKD    $FFFF,$09       N, C
         CLRF
         LDD     #$1000
         CMPD    #$1000
         CHKD    $1000,$04
         CLRF
         LDX     #$7FFF
         CMPX    #$8000
         CHKF    $0B,$0F         $FFFF: N; +32767 - -32768 overflows: V; C
         CLRF
         LDY     #$0002
         CMPY    #$0001
         CHKF    $00,$0F
         CLRF
         LDU     #$0000
         CMPU    #$FFFF
         CHKF    $01,$0F         1 with a borrow
         LDU     #USTACK
         CLRF
         CMPS    #STACK
         CHKF    $04,$0F

* --- short branches, each condition both ways -------------------------------
         BTEST   BRA,$00,1
         BTEST   BRN,$2F,0
         BTEST   BHI,$00,1
         BTEST   BHI,$01,0
         BTEST   BHI,$04,0
         BTEST   BLS,$01,1
         BTEST   BLS,$04,1
         BTEST   BLS,$00,0
         BTEST   BCC,$0E,1
         BTEST   BCC,$01,0
         BTEST   BCS,$01,1
         BTEST   BCS,$0E,0
         BTEST   BNE,$0B,1
         BTEST   BNE,$04,0
         BTEST   BEQ,$04,1
         BTEST   BEQ,$0B,0
         BTEST   BVC,$0D,1
         BTEST   BVC,$02,0
         BTEST   BVS,$02,1
         BTEST   BVS,$0D,0
         BTEST   BPL,$07,1
         BTEST   BPL,$08,0
         BTEST   BMI,$08,1
         BTEST   BMI,$07,0
         BTEST   BGE,$00,1
         BTEST   BGE,$0A,1       N and V alike
         BTEST   BGE,$08,0
         BTEST   BGE,$02,0
         BTEST   BLT,$08,1
         BTEST   BLT,$02,1
         BTEST   BLT,$0A,0
         BTEST   BGT,$00,1
         BTEST   BGT,$0A,1
         BTEST   BGT,$04,0
         BTEST   BGT,$08,0
         BTEST   BLE,$04,1
         BTEST   BLE,$02,1
         BTEST   BLE,$00,0
         BTEST   BLE,$0A,0

* --- long branches, the same conditions ---------------------------------------
         BTEST   LBRA,$00,1
         BTEST   LBRN,$2F,0
         BTEST   LBHI,$00,1
         BTEST   LBHI,$05,0
         BTEST   LBLS,$05,1
         BTEST   LBLS,$00,0
         BTEST   LBCC,$00,1
         BTEST   LBCC,$01,0
         BTEST   LBCS,$01,1
         BTEST   LBCS,$00,0
         BTEST   LBNE,$00,1
         BTEST   LBNE,$04,0
         BTEST   LBEQ,$04,1
         BTEST   LBEQ,$00,0
         BTEST   LBVC,$00,1
         BTEST   LBVC,$02,0
         BTEST   LBVS,$02,1
         BTEST   LBVS,$00,0
         BTEST   LBPL,$00,1
         BTEST   LBPL,$08,0
         BTEST   LBMI,$08,1
         BTEST   LBMI,$00,0
         BTEST   LBGE,$0A,1
         BTEST   LBGE,$08,0
         BTEST   LBLT,$02,1
         BTEST   LBLT,$00,0
         BTEST   LBGT,$00,1
         BTEST   LBGT,$04,0
         BTEST   LBLE,$0C,1
         BTEST   LBLE,$00,0

* --- subroutines and jumps ------------------------------------------------------
         BRA     CALLS
ADD1     INCA
         RTS
ADDR1    FDB     ADD1
CALLS    CLRA
         BSR     ADD1            each adds 1 to A and returns
         LBSR    ADD1
         JSR     ADD1
         LDX     #ADD1
         JSR     ,X
         LDY     #ADDR1
         JSR     [,Y]
         CHKAS   $05,$00
         CMPS    #STACK          every call returned its stack
         LBNE    FAIL
         LDX     #JUMPED
         CLRA
         JMP     ,X
         LBRA    FAIL
JUMPED   INCA
         JMP     JUMPED2
         LBRA    FAIL
JUMPED2  INCA
         CHKAS   $02,$00

* --- indexed addressing: offsets, accumulators, auto increment and decrement --
         LDX     #BUF+16
         LDA     #$11
         STA     -1,X            5-bit offsets
         LDA     #$22
         STA     15,X
         LDA     #$33
         STA     -16,X
         CHKM    BUF+15,$11
         CHKM    BUF+31,$22
         CHKM    BUF+0,$33
         LDY     #BUF+128
         LDA     #$44
         STA     -100,Y          an 8-bit offset
         CHKM    BUF+28,$44
         LDU     #BUF-$0100
         LDA     #$55
         STA     $0101,U         a 16-bit offset
         CHKM    BUF+1,$55
         LDU     #USTACK
         LDX     #BUF+8
         LDA     #$FF
         LDB     #$02
         LDA     A,X             A as a signed offset: BUF+7, the low byte of STU's $0FED
         CHKAS   $ED,$08
         LDA     #$66
         STA     BUF+10
         LDB     #$02
         LDA     B,X
         CHKAS   $66,$00
         LDD     #$FFFA          D as an offset: -6 from BUF+8, the $AB of STD
         LDA     D,X
         CHKAS   $AB,$08
         LDX     #BUF
         LDA     #$01
         STA     ,X+
         LDA     #$02
         STA     ,X+
         CHKX    BUF+2,$00
         LDD     #$0304
         STD     ,X++
         CHKX    BUF+4,$00
         LDA     ,-X
         CHKAS   $04,$00
         LDD     ,--X            BUF+1 and BUF+2
         CHKD    $0203,$00
         CHKX    BUF+1,$04
         LEAX    >WHERE,PCR      PC-relative
         CMPX    #WHERE
         LBNE    FAIL
         LDA     <NEAR,PCR
         BRA     NEARBY
NEAR     FCB     $A5
NEARBY   CHKAS   $A5,$08
         LEAY    PTR,PCR
         LDX     #BUF+16
         STX     ,Y
         LDA     #$77
         STA     [,Y]            indirect
         CHKM    BUF+16,$77
         LDA     #$78
         STA     [PTR,PCR]
         CHKM    BUF+16,$78
         LDA     #$79
         STA     [PTR]           extended indirect
         CHKM    BUF+16,$79
         LDX     #PTR-2
         LDA     [2,X]
         CHKAS   $79,$00
         LDX     #PTR
         LDA     [,X++]
         CHKAS   $79,$00
         CHKX    PTR+2,$04
         LDA     [,--X]
         CHKAS   $79,$00
         CHKX    PTR,$04
         LDX     #1
         CLRF
         LEAX    -1,X            LEAX and LEAY set Z
         CHKF    $04,$0F
         LDY     #$8000
         SETF
         LEAY    1,Y
         CHKY    $8001,$0B       Z cleared, N V C kept
         SETF
         LEAU    -1,U            LEAU and LEAS set nothing
         CHKF    $2F,$2F
         LEAU    1,U
         LEAS    -2,S
         LEAS    2,S
         CMPS    #STACK
         LBNE    FAIL

* --- the stacks: PSH and PUL order, TFR and EXG --------------------------------
         LDA     #$A1
         LDB     #$B2
         LDX     #$C3D4
         LDY     #$E5F6
         PSHS    Y,X,B,A         pushed Y first (highest), A last (lowest)
         CMPS    #STACK-6
         LBNE    FAIL
         CHKM    STACK-6,$A1
         CHKM    STACK-5,$B2
         CHKM    STACK-4,$C3
         CHKM    STACK-3,$D4
         CHKM    STACK-2,$E5
         CHKM    STACK-1,$F6
         CLRA
         CLRB
         LDX     #0
         LDY     #0
         PULS    A,B,X,Y         the flags stay as LDY #0 left them: Z
         CHKD    $A1B2,$04       D first: every check takes A
         CHKX    $C3D4,$04
         CHKY    $E5F6,$04
         LDX     #$1234
         PSHU    X,S             S above X on the user stack
         CMPU    #USTACK-4
         LBNE    FAIL
         CHKM    USTACK-4,$12
         CHKM    USTACK-2,$80
         LDX     #0
         PULU    X
         CHKX    $1234,$04
         LEAU    2,U
         LDA     #$12
         TFR     A,B
         CHKBS   $12,$00
         LDX     #$4321
         TFR     X,Y
         CHKY    $4321,$00
         LDD     #$5678
         TFR     D,X
         CHKX    $5678,$00
         LDA     #$01
         LDB     #$02
         EXG     A,B
         CHKD    $0201,$00
         LDX     #$1111
         LDY     #$2222
         EXG     X,Y
         CHKX    $2222,$00
         CHKY    $1111,$04
         LDD     #$3333
         EXG     D,X
         CHKD    $2222,$00
         CHKX    $3333,$04
         LDA     #$20
         STA     $2005
         TFR     A,DP            the direct page moves
         LDB     <$05
         CLRA
         TFR     A,DP
         CHKBS   $20,$04

* --- SWI, SWI2, SWI3 and RTI --------------------------------------------------
         LDX     #SWIH
         STX     $FFFA
         LDX     #SWI2H
         STX     $FFF4
         LDX     #SWI3H
         STX     $FFF2
         LDA     #$AA
         LDB     #$BB
         LDX     #$CCCC
         LDY     #$DDDD          N
         ANDCC   #$EF            I clear; no IRQ source asks. F stays set
         SWI
         ORCC    #$50
         CHKD    $AABB,$08       the whole state came back, N of LDY too
         CHKX    $CCCC,$04
         CHKY    $DDDD,$04
         CHKM    SEENCC,$D0      the handler ran with E, F and I set
         CHKM    SEENST,$C0      E and F set in the CC stacked, I clear
         CMPS    #STACK
         LBNE    FAIL
         ANDCC   #$EF
         SWI2
         ORCC    #$50
         CHKM    SEENCC,$C0      E set, I left clear, F as it was
         ANDCC   #$EF
         SWI3
         ORCC    #$50
         CHKM    SEENCC,$C0
         LEAX    BACK1,PCR       RTI of a frame without E: CC and PC only
         PSHS    X
         LDA     #$55            F, I, N, C
         PSHS    A
         RTI
BACK1    CHKF    $55,$FF
         ORCC    #$50
         ANDCC   #$F0
         CMPS    #STACK
         LBNE    FAIL

* --- CWAI and SYNC with the FIRQ requests of the timer ----------------------------
* A request is held until the FIRQ is taken; the handler sets F in the CC it
* returns to, so that no second FIRQ comes before the case is checked.
         LDX     #FIRQH
         STX     $FFF6
         CLR     FIRQS
         LDA     #$12
         LDB     #$34
         CWAI    #$BF            FIRQ let in; the whole state stacked with E
         ORCC    #$50
         CHKD    $1234,$00       RTI took it all back
         CHKM    SEENST,$80      the handler found E set
         CMPS    #STACK
         LBNE    FAIL
         CHKM    FIRQS,1
         SYNC                    masked: the next request ends the wait, no handler runs
         CHKM    FIRQS,1
         ANDCC   #$BF            the request still held is taken now
         NOP
         ORCC    #$50
         CHKM    FIRQS,2
         ANDCC   #$BF
         SYNC                    let in: the handler runs at the next request
         ORCC    #$50
         CHKM    FIRQS,3

* --- all passed ----------------------------------------------------------------
         LEAX    PASSTX,PCR
         BSR     PUTS
         CLRA
         STA     EXITPORT
         BRA     *

FAIL     ORCC    #$50
         LEAX    FAILTX,PCR
         BSR     PUTS
         LDD     CASENO
         BSR     HEX2
         TFR     B,A
         BSR     HEX2
         LDA     #13
         STA     CONSOLE
         LDA     #10
         STA     CONSOLE
         LDA     #1
         STA     EXITPORT
         BRA     *

* HEX2: A as two hexadecimal digits; B is kept
HEX2     PSHS    A
         LSRA
         LSRA
         LSRA
         LSRA
         BSR     HEX1
         PULS    A
         ANDA    #$0F
HEX1     ADDA    #'0'
         CMPA    #'9'
         BLS     HEXOUT
         ADDA    #7
HEXOUT   STA     CONSOLE
         RTS

* PUTS: the string at X, which a 0 ends
PUTS     LDA     ,X+
         BEQ     PUTSX
         STA     CONSOLE
         BRA     PUTS
PUTSX    RTS

* The software interrupt handlers note E, F and I as they run, and of the CC stacked.
SWIH     TFR     CC,A
         ANDA    #$D0
         STA     SEENCC
         LDA     ,S
         ANDA    #$D0
         STA     SEENST
         RTI
SWI2H    TFR     CC,A
         ANDA    #$D0
         STA     SEENCC
         RTI
SWI3H    TFR     CC,A
         ANDA    #$D0
         STA     SEENCC
         RTI

* The FIRQ handler counts, notes E of the CC stacked and sets F in it.
FIRQH    PSHS    A
         INC     FIRQS
         LDA     1,S
         ANDA    #$80
         STA     SEENST
         LDA     1,S
         ORA     #$40
         STA     1,S
         PULS    A
         RTI

WHERE    FCB     $A5
PTR      FDB     0
CASENO   FDB     0
SEENCC   FCB     0
SEENST   FCB     0
FIRQS    FCB     0
PASSTX   FCC     /PASS/
         FCB     13,10,0
FAILTX   FCC     /FAIL /
         FCB     0
         END     START
