* IF 0 assembles only the ELSE half, IF 1 only the first half
 IF 0
 FCB 1
 ELSE
 FCB 2
 ENDIF
 IF 1
 FCB 3
 ELSE
 FCB 4
 ENDIF
 FCB 5
