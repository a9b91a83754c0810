* ON and OFF must be followed by a separator; a bad operand turns the switch off
 SPACES ON
 SPACES ONX
 FDB 1 + 2
 SPACES ON
 SPACES OFFX
 FDB 1 + 2
 SPACES on ; lower case
 FDB 1 + 2
