* NAM, TTL, TITLE, HEADING and STTL, SUBTITLE set the heading of the next page;
* PAGE, PAG and EJECT start one. Page 1 shows the titles the first pass left.
 NAM First
 STTL Sub one
 PAGE
 TTL Second
 SUBTITLE Sub two
 PAG
 TITLE Third
 EJECT
 HEADING Fourth
 STTL
 PAGE
 NOP
