* A section's name is a symbol: as a memory operand it is the section's start
COUNT RMB 1
 LDA DATA
 LDX #DATA
 LDA COUNT
