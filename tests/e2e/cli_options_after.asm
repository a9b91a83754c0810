 FCB X
A ASK Which?
 FCB A
