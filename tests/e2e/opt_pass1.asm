* PASS1 ON: the first pass is listed on the disk as well, before the heading
 PASS1 ON
 NOP
 FCB 1
