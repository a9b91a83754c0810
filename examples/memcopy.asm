* MEMCOPY - copy a table of bytes into a RAM buffer
*
         GLOBAL  START
COUNT    EQU     6               number of bytes
         ORG     $1000
START    LDX     #TABLE          source address
         LDY     #BUFFER         destination address
         LDB     #COUNT          byte count
LOOP     LDA     ,X+             fetch a byte
         STA     ,Y+             and store it
         DECB                    one less to go
         BNE     LOOP            until all are copied
         RTS
*
DATA     SECTION
TABLE    FCB     $10,$20,$30,$40,$50,$60
NAME     FCC     /COPY/
BUFFER   RMB     COUNT
         ENDS
         END     START
