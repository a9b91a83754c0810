         INCLUDE data.inc ;the table
         FCB     9
