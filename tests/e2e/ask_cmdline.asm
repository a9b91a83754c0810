FIRST    ASK     First answer?
SECOND   ASK     Second answer?
THIRD    ASK     Third answer?
         FCB     FIRST,SECOND,THIRD
