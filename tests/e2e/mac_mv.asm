* MV copies a byte: LDA SRC, then STA DST
MV       MACRO   SRC,DST
         LDA     SRC
         STA     DST
         ENDM
         MV      $10,$20
