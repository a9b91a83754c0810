* IFSAME and IFDIFF compare two strings, quoted or not, case-sensitively
* (two equal quoted strings are taken to leave the scan behind the second one)
 IFSAME 'ABC','ABC'
 FCB 1
 ENDIF
 IFSAME ABC,ABD
 FCB 2
 ENDIF
 IFSAME 'AB','ABC'
 FCB 3
 ENDIF
 IFDIFF 'AB','ABC'
 FCB 4
 ENDIF
 IFNSAME ABC,ABC
 FCB 5
 ENDIF
 IFNDIFF abc,ABC
 FCB 6
 ENDIF
 IFSAME ABC
 FCB 7
 ENDIF
