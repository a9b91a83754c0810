#include "object/ObjectReader.h"

#include <algorithm>

namespace v6809::objfile {

namespace {

std::string hex(uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    return text;
}

std::string hexOffset(uint64_t offset) { return hex(offset, 6); }
std::string hex8(uint8_t value) { return hex(value, 2); }
std::string hex16(uint16_t value) { return hex(value, 4); }

template <size_t N> bool allZero(const std::array<uint8_t, N>& bytes, size_t from = 0) {
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                       [](uint8_t b) { return b == 0; });
}

template <size_t N> std::string hexBytes(const std::array<uint8_t, N>& bytes, size_t from = 0) {
    std::string text;
    for (size_t i = from; i < N; ++i) text += hex8(bytes[i]);
    return text;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        auto b = static_cast<uint8_t>(c);
        if (b < 0x20 || b > 0x7E || c == '"' || c == '\\')
            out += "\\x" + hex8(b);
        else
            out += c;
    }
    return out + "\"";
}

// A NUL-padded field: the quoted text up to the first NUL, and the padding
// as well when it is not all zero, so that stray bytes show.
template <size_t N> std::string paddedText(const std::array<uint8_t, N>& bytes) {
    size_t length = 0;
    while (length < N && bytes[length] != 0) ++length;
    std::string text = quoted(std::string_view(reinterpret_cast<const char*>(bytes.data()), length));
    if (length < N && !allZero(bytes, length)) text += " tail=" + hexBytes(bytes, length);
    return text;
}

std::string flagsText(uint8_t flags) {
    static constexpr const char* kFlagNames[] = {"relocatable", "external", "equ",
                                                 "set",         "public",   "sectionName"};
    std::string text = "flags=" + hex8(flags);
    if (flags == 0) return text;
    std::string names;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(flags & (1 << bit))) continue;
        if (!names.empty()) names += ',';
        names += bit < 6 ? kFlagNames[bit] : hex8(static_cast<uint8_t>(1 << bit));
    }
    return text + "(" + names + ")";
}

std::string symbolLine(const char* kind, size_t index, const SymbolRecord& s) {
    std::string line = hexOffset(s.offset) + " " + kind + " " + hex16(static_cast<uint16_t>(index)) + " " +
                       "name=" + paddedText(s.name) + " value=" + formatValue80(s.value) +
                       " segment=" + hex16(s.segment) + " section=" + hex8(s.section) + " " +
                       flagsText(s.flags) + " sectionAttr=" + hex8(s.sectionAttr) +
                       " dataSize=" + hex8(s.dataSize) + " listingWork=" + hex8(s.listingWork) +
                       " floatKind=" + hex8(s.floatKind) + " adjusted=" + hex8(s.adjusted) +
                       " line=" + hex16(s.line) + " serial=" + hex16(s.serial);
    if (!allZero(s.zero51)) line += " zero51=" + hexBytes(s.zero51);
    if (s.zero58 != 0) line += " zero58=" + hex8(s.zero58);
    return line + "\n";
}

std::string recordLine(const Record& r) {
    std::string line = hexOffset(r.offset) + " " + hex8(static_cast<uint8_t>(r.type)) + " ";
    switch (r.type) {
    case RecordType::Code:
        line += "code " + hex8(static_cast<uint8_t>(r.code.size())) + ":";
        for (uint8_t b : r.code) line += " " + hex8(b);
        break;
    case RecordType::SectionRelocation:
    case RecordType::ExternalRelocation: {
        const RelocationKind& kind = *r.relocation;
        line += r.type == RecordType::SectionRelocation ? "section-reloc " : "extern-reloc ";
        line += hex8(kind.subCode) + " " + kind.name + ":";
        if (r.type == RecordType::ExternalRelocation) line += " extern=" + hex16(r.externNumber);
        line += " offset=" + hex8(r.fieldOffset);
        if (r.type == RecordType::SectionRelocation) line += " section=" + hex8(r.section);
        if (kind.extras & kExtraDroppedLowByte) line += " droppedLowByte=" + hex8(r.droppedLowByte);
        if (kind.extras & kExtraValueHigh) line += " valueHigh=" + hex8(r.valueHigh);
        if (kind.extras & kExtraLine) line += " line=" + hex16(r.line);
        if (kind.extras & kExtraLocation) line += " location=" + hex(r.location, 8);
        if (kind.extras & kExtraSize) line += " size=" + hex8(r.size);
        break;
    }
    case RecordType::Section: line += "section " + hex8(r.section); break;
    case RecordType::Location:
        line += "location segment=" + hex16(r.segment) + " address=" + formatValue80(r.address);
        break;
    case RecordType::StartAddress:
        line += "start segment=" + hex16(r.segment) + " address=" + formatValue80(r.address) +
                " kind=" + hex8(r.startKind);
        if (r.startKind == 2) line += " section=" + hex8(r.section);
        break;
    case RecordType::DirectPage: line += "setdp " + hex8(r.page); break;
    case RecordType::Align: line += "align " + hex16(r.alignment); break;
    case RecordType::End: line += "end of records"; break;
    }
    return line + "\n";
}

// Bounds-checked reading; every check that fails records the first fault.
class Cursor {
public:
    Cursor(std::span<const uint8_t> bytes, ReadError& error) : bytes_(bytes), error_(error) {}

    uint32_t pos() const { return pos_; }
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
    bool atEnd() const { return pos_ >= bytes_.size(); }
    void seek(uint32_t p) { pos_ = p; }
    uint8_t peek(uint32_t at) const { return bytes_[at]; }

    bool fail(uint32_t offset, std::string message) {
        error_ = {offset, std::move(message)};
        return false;
    }
    // The item of `length` bytes starting at `start` must lie within the file.
    bool fits(uint32_t start, uint64_t length, const std::string& what) {
        if (start <= size() && length <= size() - start) return true;
        return fail(start, what + " (" + std::to_string(length) +
                               " bytes) runs past the end of the file at " + hexOffset(size()));
    }

    uint8_t u8() { return bytes_[pos_++]; }
    uint16_t u16() {
        uint16_t v = static_cast<uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | bytes_[pos_ + static_cast<uint32_t>(i)];
        pos_ += 4;
        return v;
    }
    Value80 value80() {
        Value80 v;
        v.load(bytes_.data() + pos_);
        pos_ += 10;
        return v;
    }
    template <size_t N> void take(std::array<uint8_t, N>& out) {
        std::copy_n(bytes_.begin() + pos_, N, out.begin());
        pos_ += static_cast<uint32_t>(N);
    }

private:
    std::span<const uint8_t> bytes_;
    ReadError& error_;
    uint32_t pos_ = 0;
};

void readSymbolRecord(Cursor& in, SymbolRecord& s) {
    s.offset = in.pos();
    in.take(s.name);
    s.value = in.value80();
    s.segment = in.u16();
    s.section = in.u8();
    s.flags = in.u8();
    s.sectionAttr = in.u8();
    s.dataSize = in.u8();
    s.listingWork = in.u8();
    s.floatKind = in.u8();
    s.adjusted = in.u8();
    in.take(s.zero51);
    s.line = in.u16();
    s.serial = in.u16();
    s.zero58 = in.u8();
}

// A 16-bit count at the cursor, then that many SymbolRecords.
bool readSymbolBlock(Cursor& in, std::vector<SymbolRecord>& out, const char* what) {
    uint32_t countOffset = in.pos();
    if (!in.fits(countOffset, 2, std::string(what) + " count")) return false;
    uint16_t count = in.u16();
    if (!in.fits(in.pos(), uint64_t{count} * kSymbolRecordSize,
                 "block of " + std::to_string(count) + " " + what + " records"))
        return false;
    out.resize(count);
    for (auto& s : out) readSymbolRecord(in, s);
    return true;
}

// A block position from the header must point at the place where the block
// actually begins, which the bytes before it have fixed.
bool checkPosition(Cursor& in, uint32_t headerOffset, uint32_t position, const char* block,
                   const char* after) {
    if (position >= in.size())
        return in.fail(headerOffset, std::string(block) + " position " + hexOffset(position) +
                                         " lies outside the file, which ends at " + hexOffset(in.size()));
    if (position != in.pos())
        return in.fail(headerOffset, std::string(block) + " position " + hexOffset(position) +
                                         " does not follow " + after + ", which end at " +
                                         hexOffset(in.pos()));
    return true;
}

bool readRecord(Cursor& in, Record& r) {
    r.offset = in.pos();
    const uint32_t start = r.offset;
    const uint8_t type = in.peek(start);
    r.type = static_cast<RecordType>(type);
    switch (r.type) {
    case RecordType::Code: {
        if (!in.fits(start, 2, "code record")) return false;
        uint32_t length = 2 + in.peek(start + 1);
        if (!in.fits(start, length, "code record")) return false;
        in.seek(start + 2);
        r.code.resize(length - 2);
        for (auto& b : r.code) b = in.u8();
        return true;
    }
    case RecordType::SectionRelocation:
    case RecordType::ExternalRelocation: {
        const bool external = r.type == RecordType::ExternalRelocation;
        const std::string what = external ? "type-03 record" : "type-02 record";
        const uint32_t fixed = external ? 5 : 4;
        const uint32_t subCodeAt = start + (external ? 4 : 1);
        if (!in.fits(start, fixed, what)) return false;
        r.relocation = findRelocationKind(r.type, in.peek(subCodeAt));
        if (r.relocation == nullptr)
            return in.fail(subCodeAt, "sub-code " + hex8(in.peek(subCodeAt)) + " is not known in a " + what);
        if (!in.fits(start, fixed + extraSize(*r.relocation), what)) return false;
        in.seek(start + 1);
        if (external) {
            r.externNumber = in.u16();
            r.fieldOffset = in.u8();
            in.u8(); // the sub-code
        } else {
            in.u8();
            r.fieldOffset = in.u8();
            r.section = in.u8();
        }
        if (r.relocation->extras & kExtraDroppedLowByte) r.droppedLowByte = in.u8();
        if (r.relocation->extras & kExtraValueHigh) r.valueHigh = in.u8();
        if (r.relocation->extras & kExtraLine) r.line = in.u16();
        if (r.relocation->extras & kExtraLocation) r.location = in.u32();
        if (r.relocation->extras & kExtraSize) r.size = in.u8();
        return true;
    }
    case RecordType::Section:
    case RecordType::DirectPage:
        if (!in.fits(start, 2, r.type == RecordType::Section ? "section record" : "direct-page record"))
            return false;
        in.seek(start + 1);
        (r.type == RecordType::Section ? r.section : r.page) = in.u8();
        return true;
    case RecordType::Location:
    case RecordType::StartAddress: {
        const bool startRecord = r.type == RecordType::StartAddress;
        const std::string what = startRecord ? "start-address record" : "location record";
        const uint32_t fixed = startRecord ? 14 : 13; // a start record's section byte comes on top
        if (!in.fits(start, fixed, what)) return false;
        in.seek(start + 1);
        r.segment = in.u16();
        r.address = in.value80();
        if (!startRecord) return true;
        r.startKind = in.u8();
        if (r.startKind == 1) return true;
        if (r.startKind != 2)
            return in.fail(start + 13, "start-address kind " + hex8(r.startKind) + " is neither 01 nor 02");
        if (!in.fits(start, fixed + 1, what)) return false;
        r.section = in.u8();
        return true;
    }
    case RecordType::Align:
        if (!in.fits(start, 3, "alignment record")) return false;
        in.seek(start + 1);
        r.alignment = in.u16();
        // No address is a multiple of 0.
        if (r.alignment == 0) return in.fail(start + 1, "alignment 0000 in an alignment record");
        return true;
    case RecordType::End: in.seek(start + 1); return true;
    }
    return in.fail(start, "unknown record type " + hex8(type));
}

bool readDebugSymbol(Cursor& in, DebugSymbolRecord& d) {
    d.offset = in.pos();
    if (!in.fits(d.offset, 2, "debug-symbol record")) return false;
    uint32_t nameLength = in.peek(d.offset + 1);
    if (!in.fits(d.offset, nameLength + 11, "debug-symbol record")) return false;
    in.seek(d.offset + 2);
    for (uint32_t i = 0; i < nameLength; ++i) d.name += static_cast<char>(in.u8());
    d.flags = in.u8();
    in.take(d.zero);
    d.section = in.u8();
    d.value = in.u16();
    return true;
}

} // namespace

bool readObjectFile(std::span<const uint8_t> bytes, ObjectFile& file, ReadError& error) {
    file = ObjectFile{};
    error = ReadError{};
    // Positions are 32 bits; a larger buffer cannot be an object file.
    if (bytes.size() > UINT32_MAX) {
        error = {0, "the file is larger than 4 GiB"};
        return false;
    }
    Cursor in(bytes, error);

    if (!in.fits(0, kHeaderSize, "header")) return false;
    Header& h = file.header;
    h.signature = in.u8();
    if (h.signature != kSignature)
        return in.fail(0, "signature " + hex8(h.signature) + " is not 5A, this is not an object file");
    h.processorCode = in.u8();
    h.bankDigits = in.u8();
    h.addressDigits = in.u8();
    h.publicPosition = in.u32();
    h.sectionPosition = in.u32();
    h.debugPosition = in.u32();
    h.objectHeaderByte = in.u8();
    h.recordSize = in.u8();
    h.fillChar = in.u8();
    in.take(h.optionLetters);

    if (!in.fits(kHeaderSize, kReservedSize + 2, "reserved block with the external count")) return false;
    in.take(file.reserved);
    if (!readSymbolBlock(in, file.externals, "external")) return false;

    if (!checkPosition(in, 8, h.sectionPosition, "section table", "the external records")) return false;
    uint8_t sectionCount = in.u8();
    if (!in.fits(in.pos(), uint64_t{sectionCount} * kSectionEntrySize,
                 "table of " + std::to_string(sectionCount) + " section entries"))
        return false;
    file.sections.resize(sectionCount);
    for (auto& s : file.sections) {
        s.offset = in.pos();
        in.take(s.name);
        s.origin = in.value80();
        s.segment = in.u16();
        s.size = in.value80();
        s.used = in.u8();
    }

    // Every record takes at least its type byte, so the loop ends.
    for (;;) {
        if (in.atEnd())
            return in.fail(in.pos(), "the file ends inside the record stream, before its end byte 7E");
        Record& r = file.records.emplace_back();
        if (!readRecord(in, r)) {
            file.records.pop_back();
            return false;
        }
        if (r.type == RecordType::End) break;
    }

    if (!checkPosition(in, 4, h.publicPosition, "public block", "the records")) return false;
    if (!readSymbolBlock(in, file.publics, "public")) return false;

    if (h.debugPosition != 0) {
        if (!checkPosition(in, 12, h.debugPosition, "debug-symbol block", "the public records")) return false;
        while (!in.atEnd() && in.peek(in.pos()) == kDebugSymbolType) {
            if (!readDebugSymbol(in, file.debugSymbols.emplace_back())) {
                file.debugSymbols.pop_back();
                return false;
            }
        }
    }

    if (in.atEnd()) return in.fail(in.pos(), "the file ends without its end byte 7F");
    uint8_t last = in.peek(in.pos());
    if (last != kFileEnd) {
        if (h.debugPosition != 0)
            return in.fail(in.pos(), "unknown record type " + hex8(last) + " in the debug-symbol block");
        std::string message = "found " + hex8(last) + " where the end byte 7F belongs";
        if (last == kDebugSymbolType) message += " (the header gives no debug-symbol block)";
        return in.fail(in.pos(), message);
    }
    file.endOffset = in.pos();
    in.u8();
    if (!in.atEnd())
        return in.fail(in.pos(), std::to_string(in.size() - in.pos()) + " bytes follow the end byte 7F");
    return true;
}

std::string formatReadError(const ReadError& error) {
    return "offset " + hexOffset(error.offset) + ": " + error.message;
}

std::string formatValue80(const Value80& value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    Value80::Wide bits = value.bits;
    do {
        text.insert(text.begin(), kDigits[static_cast<unsigned>(bits & 0xF)]);
        bits >>= 4;
    } while (bits != 0);
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    return text;
}

std::string dumpObjectFile(const ObjectFile& file) {
    const Header& h = file.header;
    std::string out;
    auto field = [&out](uint32_t offset, const char* name, const std::string& value) {
        out.append(hexOffset(offset)).append(" ").append(name).append(" ").append(value).append("\n");
    };
    field(0, "signature", hex8(h.signature));
    field(1, "processorCode", hex8(h.processorCode));
    field(2, "bankDigits", hex8(h.bankDigits));
    field(3, "addressDigits", hex8(h.addressDigits));
    field(4, "publicPosition", hexOffset(h.publicPosition));
    field(8, "sectionPosition", hexOffset(h.sectionPosition));
    field(12, "debugPosition", hexOffset(h.debugPosition));
    field(16, "objectHeaderByte", hex8(h.objectHeaderByte));
    field(17, "recordSize", hex8(h.recordSize));
    field(18, "fillChar", hex8(h.fillChar));
    field(19, "optionLetters", paddedText(h.optionLetters));

    std::string reserved;
    for (uint32_t i = 0; i < kReservedSize; ++i)
        if (file.reserved[i] != 0)
            reserved.append(" ")
                .append(hexOffset(kHeaderSize + i))
                .append("=")
                .append(hex8(file.reserved[i]));
    field(kHeaderSize, "reserved",
          reserved.empty() ? std::string("zero") : std::string("nonzero:").append(reserved));

    field(kExternalCountOffset, "externalCount", hex16(static_cast<uint16_t>(file.externals.size())));
    for (size_t i = 0; i < file.externals.size(); ++i) out += symbolLine("external", i, file.externals[i]);

    field(h.sectionPosition, "sectionCount", hex8(static_cast<uint8_t>(file.sections.size())));
    for (size_t i = 0; i < file.sections.size(); ++i) {
        const SectionEntry& s = file.sections[i];
        out.append(hexOffset(s.offset))
            .append(" sectionEntry ")
            .append(hex8(static_cast<uint8_t>(i)))
            .append(" name=")
            .append(paddedText(s.name))
            .append(" origin=")
            .append(formatValue80(s.origin))
            .append(" segment=")
            .append(hex16(s.segment))
            .append(" size=")
            .append(formatValue80(s.size))
            .append(" used=")
            .append(hex8(s.used))
            .append("\n");
    }

    for (const Record& r : file.records) out += recordLine(r);

    field(h.publicPosition, "publicCount", hex16(static_cast<uint16_t>(file.publics.size())));
    for (size_t i = 0; i < file.publics.size(); ++i) out += symbolLine("public", i, file.publics[i]);

    for (const DebugSymbolRecord& d : file.debugSymbols) {
        out += hexOffset(d.offset) + " 07 debug name=" + quoted(d.name) + " " + flagsText(d.flags) +
               " section=" + hex8(d.section) + " value=" + hex16(d.value);
        if (!allZero(d.zero)) out += " zero=" + hexBytes(d.zero);
        out += "\n";
    }
    out += hexOffset(file.endOffset) + " 7F end of file\n";
    return out;
}

} // namespace v6809::objfile
