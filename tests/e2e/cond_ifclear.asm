* IFCLEAR closes a block like ENDIF, but inside a skipped block it is ignored
 IF 0
 FCB 1
 IFCLEAR
 FCB 2
 ENDIF
 FCB 3
 IF 1
 FCB 4
 IFCLEAR
 FCB 5
