 NOP
 FOO
* With standard input not a terminal nobody is waited for after the error,
* and no line after it is listed.
 NOP
