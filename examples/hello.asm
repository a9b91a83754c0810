* hello.asm - the main module of the two-file example in README.md
*
* A ROM program for a 6809 board with a 6850 ACIA: it sets the serial
* line up, then greets over it again and again, counting the greetings
* in a direct-page variable. The routines are in serial.asm.

        EXTERN  ACINIT,PUTS

        PAGE0
TIMES   RMB     1               ; greetings so far

        CODE
START   LDS     #$8000          ; the stack at the top of the RAM
        JSR     ACINIT
        CLR     TIMES
AGAIN   LEAX    GREETING,PCR
        LBSR    PUTS
        INC     TIMES
        BRA     AGAIN

        DATA
GREETING FCC    /HELLO/
        FCB     13,10,0

* The reset vector, at the top of the address space.
VECTORS SECTION
        ORG     $FFFE
        FDB     START

        END     START
