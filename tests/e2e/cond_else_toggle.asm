* every ELSE of a block switches between assembling and skipping
 IF 1
 FCB 1
 ELSE
 FCB 2
 ELSE
 FCB 3
 ELSE
 FCB 4
 ENDIF
