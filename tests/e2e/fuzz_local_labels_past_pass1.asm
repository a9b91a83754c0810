* Found by fuzzing: pass 2 defines local labels pass 1 never saw (a macro
* called before its unclosed definition), beyond the end of their list
 E
E MACRO
I
?? E
