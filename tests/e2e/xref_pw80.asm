* PW 80: the cross reference has room for three references a line
* (section names: the driver's own look-ups before pass 2 are no references)
 PW 80
VAL EQU 1
 FCB VAL,VAL
 FCB VAL,VAL
ONE NOP
 BRA ONE
 PAGE
