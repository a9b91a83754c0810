         ASK     Anybody there?
         FCB     1
