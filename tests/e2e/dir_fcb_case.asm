* fcb in lower case and with a leading point
 fcb 1
 .FCB 2
.fcb 3
