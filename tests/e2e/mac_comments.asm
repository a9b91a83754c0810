* After ;; a body line is kept as written; after ; its words are replaced
SHOW     MACRO   X
         FCB     X       ;X is the value
         FCB     X       ;;X is the value
         ENDM
         SHOW    7       ;seven
