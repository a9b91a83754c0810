* a source that ends inside a conditional block
 IF 1
 NOP
