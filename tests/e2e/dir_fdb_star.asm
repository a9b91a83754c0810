 FCB 1
 FDB *
