* A macro named like an instruction is called only with MACFIRST ON;
* one named like a directive is called always
LDA      MACRO
         FDB     $1111
         ENDM
FCB      MACRO
         FDB     $2222
         ENDM
         LDA     #1
         FCB     3
         MACFIRST ON
         LDA     #1
         MACFIRST OFF
         LDA     #1
