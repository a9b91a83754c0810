* LLCHAR without an operand is refused; ? stays the local-label character
 LLCHAR
START NOP
?1 NOP
 BRA ?1
