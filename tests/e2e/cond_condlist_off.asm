* CONDLIST OFF: skipped lines, an IF that starts skipping, ELSE and ENDIF are not listed
 CONDLIST OFF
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
 CONDLIST ON
 IF 0
 FCB 5
 ENDIF
