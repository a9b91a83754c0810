VERSION  ASK     Which version?
         IF      VERSION=2
         FCB     2
         ELSE
         FCB     1
         ENDIF
