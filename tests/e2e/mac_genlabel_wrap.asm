* The 1000th expansion of a pass numbers its labels 000 again
         ORG     $100
         MACLIST OFF
E        MACRO
         ENDM
E9       MACRO
         E
         E
         E
         E
         E
         E
         E
         E
         E
         ENDM
E99      MACRO
         E9
         E9
         E9
         E9
         E9
         E9
         E9
         E9
         E9
         E
         E
         E
         E
         E
         E
         E
         E
         E
         ENDM
L        MACRO
LOOP#    FCB     7
         ENDM
         E99
         E99
         E99
         E99
         E99
         E99
         E99
         E99
         E99
         E9
         E9
         E9
         E9
         E9
         E9
         E9
         E9
         E9
         E
         E
         E
         E
         E
         E
         E
         E
         E
         L
         FDB     LOOP000
