         LDX     #TAB2
         INCLUDE tab.inc
         LDY     #TAB1
         FDB     TAB1,TAB2
