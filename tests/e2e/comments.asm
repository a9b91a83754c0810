* A comment, a label, an empty line and an unknown word
START
; another comment

 FOO
