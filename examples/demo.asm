* demo.asm - a small 6809 program for v6809
*
* Copies a block of memory and walks a table; it grows with the assembler.

START
COPY
DONE
