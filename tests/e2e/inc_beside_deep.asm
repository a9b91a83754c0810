* Each include file is found beside the file that includes it
 INCLUDE lib/one.inc
 FOO
