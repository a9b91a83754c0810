* A second definition of a name is stored but never called
TWICE    MACRO
         FCB     1
         ENDM
TWICE    MACRO
         FCB     2
         ENDM
         TWICE
