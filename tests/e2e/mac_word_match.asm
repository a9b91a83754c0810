* Only a whole word matches a formal: BETA and AB stay as written
WORDS    MACRO   A,B
         FCB     B
         FCB     BETA
         FCB     AB
         ENDM
BETA     EQU     $BE
AB       EQU     $AB
         WORDS   1,2
