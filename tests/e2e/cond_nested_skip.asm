* an IF inside a skipped half is not evaluated; its ELSE and ENDIF only count depth
 IF 0
 IF UNDEFINED/0
 FCB 1
 ELSE
 FCB 2
 ENDIF
 ELSE
 FCB 3
 ENDIF
