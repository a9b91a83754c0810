#include "object/ObjectWriter.h"

#include "driver/Assembler.h"

namespace v6809 {

// The object format is not built yet: the file is created and closed empty.
void writeObjectOpening(Assembler&) {}
void writeObjectSectionTable(Assembler&) {}
void writeLineRecords(Assembler&) {}
void writeObjectClosing(Assembler&) {}

void finishObject(Assembler& as) {
    as.platform.close(as.object.handle);
    as.object.handle = Platform::kNoFile;
}

} // namespace v6809
