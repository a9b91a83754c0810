* SPACES ON lets blanks stand between the terms of an expression
 SPACES ON
 FDB 1 + 2
 SPACES OFF
 FDB 1 + 2
