* RADIX HEX takes only the H; an unknown letter is refused and leaves the suffix rules
 RADIX HEX
 FDB 10
 RADIX X
 FDB 10
