* END inside a skipped block still ends the source; the block stays open
 IF 0
 NOP
 END
 ENDIF
 FCB 1
