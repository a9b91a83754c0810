* PW 80: a line wraps after its 79th character
 PW 80
* this comment ends in column seventy-nine ....
* this one is longer: it runs on after the wrap, behind 32 blanks
