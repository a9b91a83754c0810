* TWOCHAR OFF: 'CR' and 'lf' are two-character constants again
* (ON again at the end, so that pass 2 starts with it on however it is reset)
 FDB 'CR','lf'
 TWOCHAR OFF
 FDB 'CR','lf'
 TWOCHAR ON
