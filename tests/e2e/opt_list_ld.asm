* -LD: the banner without a page heading (no destination when pass 2 starts),
* the lines from LIST ON to LIST OFF, that line included, and the summary
 NOP
 LIST ON
 NOP
 LIST OFF
 NOP
