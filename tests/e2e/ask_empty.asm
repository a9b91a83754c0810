E        ASK     Press Enter
         FCB     E
