* --absolute-targets: PC-relative fields to addresses carry a section FF fix-up
 ORG $3000
 LBSR $C07E
 BSR $3010
 LDA $3010,PCR
 END
