* RECSIZE 0 is refused, and stored all the same
 RECSIZE 0
