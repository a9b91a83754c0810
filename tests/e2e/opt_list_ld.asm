* -LD: the banner without a page heading (no destination when pass 2 starts),
* the lines from LIST ON on, and the summary; the LIST OFF line is not written
 NOP
 LIST ON
 NOP
 LIST OFF
 NOP
