* A file that would include itself, by another name too, is refused
 INCLUDE self.inc
 FCB 3
