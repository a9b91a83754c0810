* PW 51 is refused; PW 52 makes the terminal wrap after 51 characters
 PW 51
* sixty characters of comment text for the line-width check.
 PW 52
* sixty characters of comment text for the line-width check.
