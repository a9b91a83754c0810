* TOP 3: three empty lines after the form feed of every page
 TOP 3
 NOP
 PAGE
 NOP
