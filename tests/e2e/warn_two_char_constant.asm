* Under TWOCHAR 'CR' is one control character, also where a word is wanted
 FDB 'CR'
 FCB 'CR'
 FDB $000D
 FDB 'AB'
