* An INCLUDE file found in a folder named by --include-dir
 INCLUDE defs.inc
 LDA #WIDTH
 END
