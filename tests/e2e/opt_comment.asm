* COMMENT # makes the following lines comments, up to the line holding #
 COMMENT #
 NOP
LAB this is not assembled
 FCB 1 # the block ends here
 FCB 2
 FDB LAB
