* A body label ending in # takes the number of the expansion
DELAY    MACRO   N
         LDB     #N
LOOP#    DECB
         BNE     LOOP#
         ENDM
         DELAY   3
         DELAY   5
