* a letter OPTIONS does not know is refused and its position keeps its zero;
* the m after it still goes to position 2 (and opens an empty debug block)
 OPTIONS a,Z,m
 END
