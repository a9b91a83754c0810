#pragma once
#include <string>

namespace v6809 {

struct Assembler;

// Exit: the run is over without an error (--help, --version).
enum class SetupResult { Ready = 0, Stop = 1, ObjectNotCreated = 2, NoMemory = 3, Exit = 4 };

// Learns the source, object and listing from the command line or the prompts,
// opens the source and creates the object file.
SetupResult parseCommandLine(Assembler& as);
// Appends "." and the extension unless the name already has one: a "." met
// walking back from the end before any "/".
void setExtension(std::string& name, const char* extension);
// The listing directory behind the first "," of text, if there is one.
bool takeListingDirectory(Assembler& as, const std::string& text);
// Name of the disk listing file: the object name with ".lst" in place of its
// last extension, in the listing directory when one is given.
std::string makeListingName(const std::string& objectName, const std::string* directory);

} // namespace v6809
