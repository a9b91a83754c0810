* LIST OFF and LIST ON change nothing in a full listing
 NOP
 LIST OFF
 NOP
 LIST ON
 NOP
