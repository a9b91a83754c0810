* PAGE, PAG and EJECT start no page on the terminal
 NOP
 PAGE
 PAG
 EJECT
 NOP
