* labels on skipped lines are not defined
 NOP
 IF 0
LAB NOP
ONLY NOP
 ENDIF
LAB FCB 2
 FDB LAB
 IFDEF ONLY
 FCB 3
 ENDIF
