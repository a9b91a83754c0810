* MACFIRST and MACDELIM are taken without macros; MACDELIM refuses other characters
 MACFIRST ON
 NOP
 MACFIRST OFF
 MACDELIM {
 MACDELIM [
 MACDELIM (
 MACDELIM x
