* MONITOR - command dispatcher of a small 6809 monitor
*
* Prompts on the serial port, reads a command letter, looks it up in
* a table built with the CMD macro and calls the handler it names.
* The port and its access macros come from acia.inc.
*
         INCLUDE acia.inc
ECHO     EQU     1               1: echo each command letter
STACK    EQU     $0400           top of the monitor stack
USERGO   EQU     $C000           where G starts the user program
*
* CMD key,handler: one entry of the command table
CMD      MACRO   KEY,HANDLER
         FCB     KEY
         FDB     HANDLER
         ENDM
*
         ORG     $E000
RESET    LDS     #STACK
MAIN     LDA     #'>'            prompt for a command
         PUTC
         GETC
         IF      ECHO
         PUTC
         ENDIF
         LDX     #CMDTAB
NEXT     TST     ,X              end of the table?
         BEQ     MAIN            unknown letter: prompt again
         CMPA    ,X+
         BEQ     FOUND
         LEAX    2,X             skip the handler address
         BRA     NEXT
FOUND    JSR     [,X]            run the handler
         BRA     MAIN
*
* D: show the first 8 bytes of the user program in hexadecimal
DUMP     LDX     #USERGO
         LDB     #8
DLOOP    LDA     ,X+
         BSR     PHEX
         DECB
         BNE     DLOOP
         RTS
*
* G: start the user program
GO       JMP     USERGO
*
* H: list the commands
HELP     LDX     #HELPTX
PUTS     LDA     ,X+
         BEQ     PUTSX
         PUTC
         BRA     PUTS
PUTSX    RTS
*
* PHEX: A as two hexadecimal digits
PHEX     PSHS    A
         LSRA
         LSRA
         LSRA
         LSRA
         BSR     PDIG
         PULS    A
         ANDA    #$0F
PDIG     ADDA    #'0'
         CMPA    #'9'
         BLS     PDIGX
         ADDA    #7              A to F follow 9 after a gap of 7
PDIGX    PUTC
         RTS
*
HELPTX   FCC     /D=DUMP G=GO H=HELP/
         FCB     13,10,0
CMDTAB   CMD     'D',DUMP
         CMD     'G',GO
         CMD     'H',HELP
         FCB     0               end of the table
         END     RESET
