* Given by a path of more than 200 characters, the source includes a file
* at such a path, relative to the current directory.
 NOP
 INCLUDE home-me-projects-sbc09-monitor-firmware-for-a-6809-single-board-computer-with-a-serial-consolexxxx/src-drivers-for-the-6850-acia-the-6522-via-and-the-real-time-clock-of-the-board-as-wired-in-rev-cx/serial.inc
 NOP
