 FCB 'A'+1
 FCB 1
