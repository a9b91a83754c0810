* serial.asm - the routines module of the two-file example in README.md
*
* A 6850 ACIA at $A000: ACINIT sets it up, PUTS sends a string.

ACIA    EQU     $A000           ; control (write) and status (read)
ACIADATA EQU    $A001           ; transmit and receive data
TDRE    EQU     $02             ; status: transmit data register empty

        GLOBAL  ACINIT,PUTS

        CODE
* ACINIT: master reset, then 8 data bits, 1 stop bit, clock / 16.
ACINIT  LDA     #$03
        STA     ACIA
        LDA     #$15
        STA     ACIA
        RTS

* PUTS: send the string at X, which a 0 byte ends.
PUTS    LDA     ,X+
        BEQ     ?DONE
?WAIT   LDB     ACIA
        BITB    #TDRE
        BEQ     ?WAIT
        STA     ACIADATA
        BRA     PUTS
?DONE   RTS

        END
