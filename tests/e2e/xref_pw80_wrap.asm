 PW 80
K EQU 7
 FCB K,K,K,K
* This comment is long enough to run past the edge of the page.
L EQU 1
 FCB L,L,L
