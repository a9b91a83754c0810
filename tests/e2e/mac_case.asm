* Macro names are case-sensitive
Mac      MACRO
         FCB     1
         ENDM
MAC      MACRO
         FCB     2
         ENDM
         MAC
         Mac
         mac
