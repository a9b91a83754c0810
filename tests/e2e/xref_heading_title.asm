 TTL Tables
 STTL Part one
 PL 30
A EQU 1
B EQU 2
C EQU 3
