* divide.asm - unsigned 16-bit division, a routine for other programs
*
* UDIV16: D / X. Returns the quotient in D and the remainder in X; Y and U
* are kept. Dividing by 0 gives the quotient $FFFF and the dividend as the
* remainder, as the shift-and-subtract method does. examples/divide_test.asm
* is its unit test.

        GLOBAL  UDIV16

        CODE
* The remainder (0,S) takes one bit of the dividend at a time from the top;
* where the divisor (2,S) fits, it is subtracted and the quotient, which
* takes the dividend's place in D, gets a 1.
UDIV16  PSHS    Y
        PSHS    X               ; the divisor at 2,S
        LDY     #0
        PSHS    Y               ; the remainder at 0,S
        LDY     #16
?BIT    ASLB
        ROLA
        ROL     1,S
        ROL     ,S
        PSHS    D               ; the remainder and the divisor 2 further up
        LDD     2,S
        SUBD    4,S
        BLO     ?SMALL
        STD     2,S
        PULS    D
        ORB     #1
        BRA     ?NEXT
?SMALL  PULS    D
?NEXT   LEAY    -1,Y
        BNE     ?BIT
        PULS    X               ; the remainder
        LEAS    2,S
        PULS    Y,PC

        END
