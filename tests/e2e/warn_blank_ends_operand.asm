* Without SPACES a blank ends the operand; blanks beside the commas of a list do not
 FCB 1 + 2
 FCB 1, 2
 LDA 5 ,X
 LDA #1  load one
 LDA #1  - one
 SPACES ON
 FCB 1 + 2
