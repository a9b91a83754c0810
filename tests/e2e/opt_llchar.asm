* LLCHAR: the local-label character, also carried from the end of pass 1 into
* pass 2: there A_ on line 4 is local (LLCHAR _ ended pass 1) and not found.
* ! is the NOT operator as well, so !-names can be defined but not referred to.
 FDB A_
 LLCHAR !
START NOP
!1 NOP
?1 NOP
A_ NOP
 LLCHAR _
NEXT NOP
_1 NOP
 BRA _1
