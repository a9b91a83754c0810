* -LT: pass 2 starts with the listing off (no destination, so no page heading
* either); LIST ON and LIST OFF turn it on and off. The LIST OFF line is forced
* into the listing but has no destination left: the terminal shows only lines
* whose destinations include it and error lines. A misspelt operand is an
* error and turns the listing off.
 NOP
 LIST ON
 NOP
 LIST OFF
 NOP
 LIST ON
 NOP
 LIST OOF
 NOP
