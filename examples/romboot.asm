* A 2K boot ROM for a 6809 board with a 6850 ACIA at $E000: it prints a
* greeting and then echoes what it receives. The program sits at $F800, FILL
* pads the ROM up to the vector table, and every vector starts the program.
ACIA     EQU   $E000          6850 control and status
ACIADAT  EQU   $E001          6850 data
         ORG   $F800
RESET    LDS   #$0400         the stack below the I/O
         LDA   #$03           master reset
         STA   ACIA
         LDA   #$15           8 bits, no parity, 1 stop bit, clock / 16
         STA   ACIA
         LEAX  <GREET,PCR     a forward reference with an 8-bit offset
         BSR   PUTS
ECHO     BSR   GETC
         BSR   PUTC
         BRA   ECHO
PUTS     LDA   ,X+            the string ends with a zero
         BEQ   DONE
         BSR   PUTC
         BRA   PUTS
DONE     RTS
PUTC     PSHS  A
WAITTX   LDA   ACIA
         BITA  #$02           transmit register empty?
         BEQ   WAITTX
         PULS  A
         STA   ACIADAT
         RTS
GETC     LDA   ACIA
         BITA  #$01           receive register full?
         BEQ   GETC
         LDA   ACIADAT
         RTS
GREET    FCC   /HELLO/
         FCB   $0D,$0A,0
         FILL  $FF,$FFF0-*
         FDB   RESET,RESET,RESET,RESET,RESET,RESET,RESET,RESET
         END   RESET
