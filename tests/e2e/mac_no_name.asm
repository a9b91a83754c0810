* A MACRO line needs the macro name as its label
         MACRO
         FCB     1
         ENDM
         FCB     2
