* IF on a symbol defined later: pass 1 reports it undefined and takes the block,
* pass 2 knows it is 0 and takes the ELSE half, so AFTER moves between the passes
 IF LATER
 FCB 1
 ELSE
 FDB 2
 ENDIF
AFTER NOP
LATER EQU 0
