* ASCLIST OFF: a byte-data line lists only its first line of bytes; word data still continues
 FCB 1,2,3,4,5,6,7,8,9,10,11,12
 ASCLIST OFF
 FCB 1,2,3,4,5,6,7,8,9,10,11,12
 FDB 1,2,3,4
 FCB 13
