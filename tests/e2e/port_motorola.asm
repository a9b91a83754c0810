        NAM     MINIMON
        TTL     MINIMON, a small 6809 monitor
        OPT     L,CRE
        LLEN    80
*
* MINIMON: a small ROM monitor for a 6809 board with a 6850
* ACIA.  Each command is one letter, then an address in hex:
*   D aaaa   dump 16 bytes from aaaa
*   M aaaa   show the byte at aaaa; type a new one, or Return
*   G aaaa   call the program at aaaa
*   U        call the user routine in the spare ROM
*   ?        this list
* Return instead of an address takes the last one again.
* The variables lie in page $7E, which the reset code makes
* the direct page; the stack grows down below them.
*
        SPC     1
ACIA    EQU     $E000           6850 control and status
ACIAD   EQU     ACIA+1          6850 data
RDRF    EQU     %00000001       receive register full
TDRE    EQU     %00000010       transmit register empty
VARPG   EQU     $7E             page of the variables
STACK   EQU     VARPG*256       stack top, right below them
USER    EQU     $F7F0           user routine in the spare ROM
CR      EQU     $0D
LF      EQU     $0A
ZERO    EQU     0
LINLEN  EQU     16              bytes on a dump line
        SPC     1
* The variables, in the page that DP selects.
        ORG     VARPG*256
.ADDR   RMB     2               current address
.COUNT  RMB     1               bytes left on a dump line
.CHAR   RMB     1               high digit of a byte typed
LINE_N  RMB     2               lines dumped since reset
IN.BUF  RMB     8               room for a line typed
IN$END  EQU     *
BELLS   EQU     VARPG*256+$0E   bells rung by the user routine
        SETDP   =VARPG          the page the reset code selects
        PAGE
*
* Reset: stack, direct page, ACIA, greeting.
*
        ORG     $F000
RESET   LDS     #STACK
        LDA     #VARPG
        TFR     A,DP            variables in the direct page
        LDA     #%00000011      master reset of the ACIA
        STA     ACIA
        LDA     #%00010101      clock/16, 8 bits, 1 stop bit
        STA     ACIA
        CLR     <LINE_N
        CLR     <LINE_N+1
        CLR     <BELLS
        LDD     #ZERO
        STD     <.ADDR
        LEAX    SIGNON,PCR
        LBSR    PUTS7
*
* The command loop: a prompt, a letter, its routine.
*
WARM    LEAX    PROMPT,PCR
        LBSR    PUTS
        LBSR    GETC
        LBSR    PUTC
        CMPA    #'a             lower case letters
        BLO     .UPPER
        SUBA    #'a-'A          become capitals
.UPPER  LEAX    CMDTAB,PCR
        LDB     #CMDEND-CMDTAB/3
.FIND   CMPA    0,X             the entry's letter
        BEQ     .FOUND
        LEAX    3,X
        DECB
        BNE     .FIND
        LDA     #'?             no such command
        LBSR    PUTC
        BRA     WARM
.FOUND  JSR     [1,X]           the entry's routine
        BRA     WARM
*
* D aaaa: sixteen bytes from aaaa in hex, on one line.
*
DUMP    LBSR    GETADR
        LBSR    CRLF
        TFR     X,D
        LBSR    OUT4H
        LDA     #LINLEN
        STA     <.COUNT
.DLOOP  LDA     #' 
        LBSR    PUTC
        LDA     ,X+
        LBSR    OUT2H
        DEC     <.COUNT
        BNE     .DLOOP
        STX     <.ADDR          the next dump goes on
        LDD     <LINE_N
        ADDD    #1
        STD     <LINE_N
        RTS
*
* M aaaa: each byte in turn; a new value replaces it, and
* Return ends.
*
MODIFY  LBSR    GETADR
.MLOOP  LBSR    CRLF
        TFR     X,D
        LBSR    OUT4H
        LDA     #' 
        LBSR    PUTC
        LDA     0,X             the byte as it is
        LBSR    OUT2H
        LDA     #'-'
        LBSR    PUTC
        LBSR    GETHX2          a new value, or Return
        BCS     .MDONE
        STA     ZERO,X
        LEAX    1,X
        BRA     .MLOOP
.MDONE  STX     <.ADDR
        RTS
*
* G aaaa: the program is called; RTS comes back here.
*
GO      LBSR    GETADR
        STX     <.ADDR
        JSR     ,X
        RTS
*
* U: the routine at USER, in the spare ROM.
*
USERC   LBSR    USER
        RTS
*
* ?: the list of commands.
*
HELP    LEAX    HELPTX,PCR
        LBSR    PUTS
        RTS
        PAGE
*
* GETADR: a blank, then four hex digits into X; Return keeps
* the last address.
*
GETADR  LDA     #' 
        LBSR    PUTC
        LDX     <.ADDR
        BSR     GETHX2
        BCS     .GDONE
        TFR     A,B
        BSR     GETHX2          the low byte
        EXG     A,B
        TFR     D,X
.GDONE  RTS
*
* GETHX2: two hex digits into A, carry clear; Return as the
* first key gives carry set.
*
GETHX2  BSR     GETNIB
        BCS     .HDONE
        ASLA
        ASLA
        ASLA
        ASLA
        STA     <.CHAR
        BSR     GETNIB
        ORA     <.CHAR
        ANDCC   #$FE
.HDONE  RTS
*
* GETNIB: one hex digit into A, echoed; carry set for Return.
*
GETNIB  BSR     GETC
        CMPA    #CR
        BEQ     .RET
        BSR     PUTC
        SUBA    #'0
        CMPA    #9
        BLS     .DIGIT
        SUBA    #'A-'9-1        A to F follow 9 by seven
.DIGIT  ANDA    #$0F
        ANDCC   #$FE
        RTS
.RET    ORCC    #$01
        RTS
*
* OUT4H: D as four hex digits; OUT2H: A as two.
*
OUT4H   PSHS    B
        BSR     OUT2H
        PULS    A
OUT2H   PSHS    A
        LSRA
        LSRA
        LSRA
        LSRA
        BSR     OUTNIB
        PULS    A
OUTNIB  ANDA    #$0F
        LEAY    HEXTAB,PCR
        LDA     A,Y
*
* PUTC: A to the ACIA; GETC: A from it, bit 7 cleared.
*
PUTC    PSHS    B
.PWAIT  LDB     ACIA
        BITB    #TDRE
        BEQ     .PWAIT
        STA     ACIAD
        PULS    B,PC
GETC    LDA     ACIA
        BITA    #RDRF
        BEQ     GETC
        LDA     ACIAD
        ANDA    #$7F
        RTS
*
* CRLF, PUTS (up to a NUL) and PUTS7 (up to a character with
* bit 7 set), from X.
*
CRLF    LDA     #CR
        BSR     PUTC
        LDA     #LF
        BRA     PUTC
PUTS    LDA     ,X+
        BEQ     .SDONE
        BSR     PUTC
        BRA     PUTS
.SDONE  RTS
PUTS7   LDA     ,X+
        PSHS    A
        ANDA    #$7F
        BSR     PUTC
        PULS    A
        TSTA
        BPL     PUTS7
        RTS
SWIRTI  RTI
        PAGE
*
* Texts and tables.
*
SIGNON  FCS     /MINIMON 1.0/
PROMPT  FCB     CR,LF,'>,' ,0
HELPTX  FCB     CR,LF
        FCC     'D aaaa   dump 16 bytes'
        FCB     CR,LF
        FCC     "M aaaa   change bytes"
        FCB     CR,LF
        FCC     /G aaaa   call/
        FCB     CR,LF
        FCN     /U        user routine/
HEXTAB  INCLUDEBIN hexdigits.bin
ROMID   FQB     'M*256+'O*256+'N*256+'I
        ALIGN   4,$FF
CMDTAB  FCB     'D
        FDB     DUMP
        FCB     'M'
        FDB     MODIFY
        FCB     'G
        FDB     GO
        FCB     'U
        FDB     USERC
        FCB     '?
        FDB     HELP
CMDEND  EQU     *
PATCH   ZMB     6               room for patches
*
* The user routine until one is put there: it rings a bell
* and counts it. SETDP 0 lets the assembler assume nothing of
* DP; the < says that the monitor's page is in DP.
*
        ORG     USER
        SETDP   0
        INC     <BELLS
        LDA     #7
        LBRA    PUTC
        BSZ     2
*
* The vectors.
*
        ORG     $FFF0
        FDB     RESET           reserved
        FDB     SWIRTI          SWI3
        FDB     SWIRTI          SWI2
        FDB     SWIRTI          FIRQ
        FDB     SWIRTI          IRQ
        FDB     SWIRTI          SWI
        FDB     RESET           NMI
        FDB     RESET           RESET
        END     RESET
