V        ASK     Which version?
         FCB     V
