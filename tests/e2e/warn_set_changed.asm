* A SET line must give in pass 2 the value it gave in pass 1
COUNT SET COUNT+1
 FCB COUNT
LIMIT SET LAST+1
 FCB LIMIT
N SET 1
N SET N+1
 FCB N
LAST EQU 7
