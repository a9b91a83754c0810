* RECSIZE 300 is too large (reported in pass 2); its low byte 2C is stored
 RECSIZE 300
