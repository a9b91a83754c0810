* --define gives a symbol of line 0 that IF can test
 IF VARIANT=2
 FCB 2
 ELSE
 FCB 1
 ENDIF
 FDB VARIANT
 END
