#pragma once
// Reads a whole object file from its bytes into plain records, for v6809dump,
// the tests and the linker, and prints those records as stable text.
//
// The file's own views of SymbolRecord and SectionEntry live in objfile:: so
// that they never meet the assembler's in-memory records of the same names
// (the in-memory SectionEntry has fields the file does not carry).
#include "expr/Value80.h"
#include "object/RelocationKinds.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace v6809::objfile {

constexpr uint32_t kHeaderSize = 59;
constexpr uint32_t kReservedSize = 256;
constexpr uint32_t kExternalCountOffset = kHeaderSize + kReservedSize; // 315
constexpr uint32_t kExternalsOffset = kExternalCountOffset + 2;        // 317
constexpr uint32_t kSymbolRecordSize = 59;
constexpr uint32_t kSectionEntrySize = 55;
constexpr uint8_t kSignature = 0x5A;
constexpr uint8_t kFileEnd = 0x7F;
constexpr uint8_t kDebugSymbolType = 0x07;
// The section byte of a PC-relative fix-up (type 02, sub-code 12) whose target
// is an absolute address (--absolute-targets). No section has this number, as a
// file holds at most 255; the linker corrects the field by the move of its own
// section.
constexpr uint8_t kAbsoluteTargetSection = 0xFF;

struct Header {
    uint8_t signature = 0;
    uint8_t processorCode = 0;
    uint8_t bankDigits = 0;
    uint8_t addressDigits = 0;
    uint32_t publicPosition = 0;  // P
    uint32_t sectionPosition = 0; // S
    uint32_t debugPosition = 0;   // Q, 0 without debug symbols
    uint8_t objectHeaderByte = 0;
    uint8_t recordSize = 0;
    uint8_t fillChar = 0;
    std::array<uint8_t, 40> optionLetters{};
};

// The 59-byte record of an external or public symbol.
struct SymbolRecord {
    uint32_t offset = 0; // where the record starts in the file
    std::array<uint8_t, 32> name{};
    Value80 value; // an external's number is in its low 16 bits
    uint16_t segment = 0;
    uint8_t section = 0;
    uint8_t flags = 0;
    uint8_t sectionAttr = 0;
    uint8_t dataSize = 0;
    uint8_t listingWork = 0; // byte 48, used by the symbol listing
    uint8_t floatKind = 0;
    uint8_t adjusted = 0;
    std::array<uint8_t, 3> zero51{}; // bytes 51-53, written as zero
    uint16_t line = 0;
    uint16_t serial = 0;
    uint8_t zero58 = 0;
};

// SymbolRecord flags.
constexpr uint8_t kRelocatableFlag = 0x01;
constexpr uint8_t kExternalFlag = 0x02;
constexpr uint8_t kEquFlag = 0x04;
constexpr uint8_t kSetFlag = 0x08;
constexpr uint8_t kPublicFlag = 0x10;
constexpr uint8_t kSectionNameFlag = 0x20;

// A section entry as the file carries it (55 bytes).
struct SectionEntry {
    uint32_t offset = 0;
    std::array<uint8_t, 32> name{};
    Value80 origin;
    uint16_t segment = 0;
    Value80 size;
    uint8_t used = 0;
};

// One record of the record stream, decoded. Only the fields of its type are set.
struct Record {
    uint32_t offset = 0;
    RecordType type = RecordType::End;
    std::vector<uint8_t> code;                  // Code
    const RelocationKind* relocation = nullptr; // both relocation types
    uint8_t fieldOffset = 0;                    // both relocation types
    uint16_t externNumber = 0;                  // ExternalRelocation
    uint8_t section = 0;                        // SectionRelocation, Section, StartAddress of kind 2
    uint8_t droppedLowByte = 0;                 // the extras, as relocation->extras says
    uint8_t valueHigh = 0;
    uint16_t line = 0;
    uint32_t location = 0;
    uint8_t size = 0;
    uint16_t segment = 0;   // Location, StartAddress
    Value80 address;        // Location, StartAddress
    uint8_t startKind = 0;  // StartAddress: 1 absolute, 2 relocatable in section
    uint8_t page = 0;       // DirectPage
    uint16_t alignment = 0; // Align: 1 or more
};

// A type-07 record of the debug-symbol block.
struct DebugSymbolRecord {
    uint32_t offset = 0;
    std::string name; // the name bytes as stored, L of them
    uint8_t flags = 0;
    std::array<uint8_t, 5> zero{};
    uint8_t section = 0;
    uint16_t value = 0;
};

struct ObjectFile {
    Header header;
    std::array<uint8_t, kReservedSize> reserved{};
    std::vector<SymbolRecord> externals;
    std::vector<SectionEntry> sections;
    std::vector<Record> records; // ends with the End record
    std::vector<SymbolRecord> publics;
    std::vector<DebugSymbolRecord> debugSymbols;
    uint32_t endOffset = 0; // the final 7F
};

struct ReadError {
    uint32_t offset = 0; // the byte or the item at fault
    std::string message;
};

// Reads the whole file. A file that is not exactly as the format lays it out
// gives false and the first fault in file order; file is then incomplete.
bool readObjectFile(std::span<const uint8_t> bytes, ObjectFile& file, ReadError& error);

// "offset 00022D: message"
std::string formatReadError(const ReadError& error);

// The text form of v6809dump: one line per field or record, documented in README.md.
std::string dumpObjectFile(const ObjectFile& file);

// A Value80 as upper-case hexadecimal without leading zeros, at least 4 digits.
std::string formatValue80(const Value80& value);

} // namespace v6809::objfile
