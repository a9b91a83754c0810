* INCLUDE inside a false block is ignored: a missing file gives no error
 IF 0
 INCLUDE nosuchfile.asm
 ENDIF
 FCB 1
