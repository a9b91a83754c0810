* OPTIONS a,X,m: the letters as written go into the header; M turns symbol output on
 OPTIONS a,X,m
LAB NOP
 END
