#include "core/Assembler.h"
#include "cpu6809/Cpu.h"
#include "cpu6809/SizeOnly.h"
#include "directives/Directives.h"
#include "directives/OperandWords.h"
#include "expr/Expr.h"
#include "object/Relocation.h"
#include "source/CharClass.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace v6809 {

namespace {

// The bits are ORed in, so marks the record already has survive: 0x01 followed by 0x02 leaves
// 0x03.
void markLabel(Assembler& as, uint8_t dataSize, uint8_t floatKind = 0) {
    if (!as.symbols.labelOnLine || as.symbols.labelRecord == nullptr) return;
    as.symbols.labelRecord->dataSize |= dataSize;
    as.symbols.labelRecord->floatKind |= floatKind;
}

// With count 2 and the value 0x1234, highFirst appends 0x12 0x34; otherwise the order is 0x34
// 0x12.
void appendBytesOf(Assembler& as, const Value80& v, int count, bool highFirst) {
    for (int i = 0; i < count; ++i) as.line.appendCode(v.byte(highFirst ? count - 1 - i : i));
}

// The next item clears what the evaluator marked in operand slot 1.
void clearItem(Assembler& as) {
    OperandToken& t = as.expr.slot(1);
    t.external = t.relocatable = t.lowByte = t.highByte = false;
}

// item {, item}: an empty item (line end, ";" or "*") stands for zeros,
// unless the syntax makes "*" the location there.
template <typename F> void itemList(Assembler& as, int size, F item) {
    LineState& line = as.line;
    const bool starIsValue = as.settings.syntax.locationItems;
    for (;;) {
        char c = line.cur();
        if (c == '\n' || c == ';' || (c == '*' && !starIsValue)) {
            if (line.roomFor(size))
                for (int i = 0; i < size; ++i) line.appendCode(0);
        } else {
            item();
            clearItem(as);
        }
        skipBlanks(line);
        if (line.cur() != ',') return;
        ++line.scanPtr;
        skipBlanks(line);
    }
}

// Float labels get a kind bit and no integer size bit.
void floatList(Assembler& as, bool doublePrecision) {
    markLabel(as, 0, doublePrecision ? 0x04 : 0x02);
    as.line.flags.lineIsWordData = true;
    int size = doublePrecision ? 8 : 4;
    itemList(as, size, [&] {
        evalFloat(as, doublePrecision);
        if (as.line.roomFor(size)) appendBytesOf(as, as.expr.result.value, size, false); // low byte first
    });
}

// The fill of a block: its value and what the evaluator learned about it.
struct Fill {
    Value80 value;
    OperandToken token;
};

// The bytes of a filled block: `length` bytes of the fill in units of `unit`.
void writeFilledBlock(Assembler& as, int unit, uint32_t length, const Fill& fill);

// `fillEntry`: how a fill after the count is read; without one the block
// holds zeros and takes none.
void filledBlock(Assembler& as, int unit, uint8_t dataSize, bool (*fillEntry)(Assembler&)) {
    LineState& line = as.line;
    markLabel(as, dataSize);
    evalUnsigned16(as);
    rejectExternal(as);
    uint32_t count = as.expr.result.value.low16();
    uint32_t length = count * static_cast<uint32_t>(unit);
    // A block must fit the 16-bit address space; a longer one is refused.
    if (length > 0xFFFF) {
        reportError(as, ErrorCode::NumberTooLarge);
        length = 0;
    }
    skipBlanks(line);
    clearItem(as); // the count's marks are not the fill's
    Fill fill;
    if (fillEntry != nullptr && line.cur() == ',') {
        ++line.scanPtr;
        skipBlanks(line);
        fillEntry(as);
        fill.value = as.expr.result.value;
    }
    fill.token = as.expr.slot(1);
    writeFilledBlock(as, unit, length, fill);
}

// A relocatable or external fill gets a record for every unit, in the code
// record of its chunk.
void writeFilledBlock(Assembler& as, int unit, uint32_t length, const Fill& fill) {
    LineState& line = as.line;
    addToValue(line.sectionByteCount, static_cast<int32_t>(length));
    line.flags.savedLocation = line.locationCounter;
    line.flags.listSavedLocation = true;
    if (as.run.passNumber == 1) addToValue(line.locationCounter, static_cast<int32_t>(length));
    if (length != 0) line.sectionUsed = true;
    if (as.run.passNumber != 2) return;
    // The block reaches the object file in code records of at most 240 bytes.
    constexpr uint32_t kChunk = 240;
    const FieldKind kind = unit == 1   ? FieldKind::ImmediateByteField
                           : unit == 2 ? FieldKind::AddressField
                                       : FieldKind::DataLongField;
    as.expr.slot(1) = fill.token;
    as.expr.result.value = fill.value;
    uint32_t left = length;
    while (left > 0 && !as.run.fatalFlag) {
        line.codeCount = 0;
        while (left > 0 && static_cast<uint32_t>(line.codeCount) + static_cast<uint32_t>(unit) <= kChunk) {
            declareField(as, kind);
            appendBytesOf(as, fill.value, unit, true);
            left -= static_cast<uint32_t>(unit);
        }
        addToValue(line.locationCounter, line.codeCount);
        writeCodeWithRelocations(as, line.lineCode.data(), static_cast<size_t>(line.codeCount));
        line.codeCount = 0;
    }
}

// How a delimited text ends in the code: as written (FCC), with bit 7 set on
// its last character (FCS), or with a NUL behind it (FCN).
enum class TextEnd { AsWritten, HighBit, Nul };

// The first character of the operand delimits the text; its characters up to
// the next one (or the end of the line) are the bytes.
void delimitedText(Assembler& as, TextEnd ending) {
    LineState& line = as.line;
    markLabel(as, 0x01);
    line.flags.lineIsData = true;
    char delimiter = line.cur();
    if (delimiter == '\n') {
        if (ending == TextEnd::Nul) line.appendCode(0);
        return;
    }
    int start = ++line.scanPtr;
    int end = start;
    const char* text = line.lineBuffer.data();
    while (end >= 0 && end < LineState::kLineSize && text[end] != delimiter && text[end] != '\n') ++end;
    // The characters in one copy, as a byte at a time would append them: those
    // that fit, the first that does not marking the line.
    int length = end - start;
    if (length > 0 && line.roomFor(1)) {
        int fit = std::min(length, LineState::kCodeSize - line.codeCount);
        std::memcpy(line.lineCode.data() + line.codeCount, text + start, static_cast<size_t>(fit));
        line.codeCount += fit;
        if (fit < length) line.roomFor(1);
        // A text cut short keeps no mark: its last character is not there.
        else if (ending == TextEnd::HighBit)
            line.lineCode[static_cast<size_t>(line.codeCount - 1)] |= 0x80;
    }
    if (ending == TextEnd::Nul) line.appendCode(0);
    line.scanPtr = end;
    if (line.cur() == delimiter) ++line.scanPtr;
}

// The bytes of a file, in code records of at most 240 bytes like a filled
// block's; a file larger than the address space is refused. Pass 1 only
// counts them.
void fileBlock(Assembler& as, Platform::Handle h, const std::string& name) {
    LineState& line = as.line;
    constexpr uint32_t kChunk = 240;
    constexpr uint32_t kLargest = 0xFFFF;
    line.flags.savedLocation = line.locationCounter;
    line.flags.listSavedLocation = true;
    std::array<uint8_t, SourceFile::kBlockData> block;
    uint32_t total = 0;
    bool tooLarge = false;
    for (size_t n; (n = as.platform.read(h, block.data(), block.size())) != 0 && !as.run.fatalFlag;) {
        if (total + n > kLargest) {
            tooLarge = true;
            break;
        }
        total += static_cast<uint32_t>(n);
        if (as.run.passNumber != 2) continue;
        for (size_t at = 0; at < n; at += kChunk) {
            size_t piece = std::min<size_t>(kChunk, n - at);
            addToValue(line.locationCounter, static_cast<int32_t>(piece));
            writeCodeRecord(as, block.data() + at, piece);
        }
    }
    as.platform.close(h);
    if (tooLarge) {
        if (ErrorDetail* d = reportError(as, ErrorCode::NumberTooLarge, line.operandStart)) {
            d->subject = name;
            d->note = "a file of more than 65535 bytes does not fit the address space";
        }
    }
    addToValue(line.sectionByteCount, static_cast<int32_t>(total));
    if (as.run.passNumber != 2) addToValue(line.locationCounter, static_cast<int32_t>(total));
    if (total != 0) line.sectionUsed = true;
}

} // namespace

namespace dir {

void fcb(Assembler& as) {
    markLabel(as, 0x01);
    as.line.flags.lineIsData = true;
    bool sizeOnly = onlySizeCounts(as);
    itemList(as, 1, [&] {
        ExprState& e = as.expr;
        if (sizeOnly && passOverValue(as, true)) { // a byte, whatever its value
            if (as.line.roomFor(1)) as.line.appendCode(0);
            return;
        }
        char c = as.line.cur();
        e.firstCharMode = true;
        e.stringChars.clear();
        evalByte(as);
        e.firstCharMode = false;
        // A quoted string that is the whole item gives all its characters.
        if ((c == '\'' || c == '"') && e.plainString) {
            for (char ch : e.stringChars) {
                if (static_cast<uint8_t>(ch) == 0xFF) break;
                as.line.appendCode(static_cast<uint8_t>(ch));
            }
            return;
        }
        if (!as.line.roomFor(1)) return;
        declareField(as, FieldKind::ImmediateByteField);
        as.line.appendCode(e.result.value.byte(0));
    });
}

void fdb(Assembler& as) {
    markLabel(as, 0x02);
    as.line.flags.lineIsWordData = true;
    bool sizeOnly = onlySizeCounts(as);
    itemList(as, 2, [&] {
        if (sizeOnly && passOverValue(as, true)) { // a word, whatever its value
            if (as.line.roomFor(2)) appendBytesOf(as, Value80(), 2, true);
            return;
        }
        evalWord(as);
        if (!as.line.roomFor(2)) return;
        declareField(as, FieldKind::AddressField);
        appendBytesOf(as, as.expr.result.value, 2, true);
    });
}

// Has no size-only shortcut: non-empty items are evaluated in both passes.
void longWord(Assembler& as) {
    markLabel(as, 0x04);
    as.line.flags.lineIsWordData = true;
    itemList(as, 4, [&] {
        evalLong(as);
        if (!as.line.roomFor(4)) return;
        declareField(as, FieldKind::DataLongField);
        appendBytesOf(as, as.expr.result.value, 4, true);
    });
}

void floatSingle(Assembler& as) { floatList(as, false); }
void floatDouble(Assembler& as) { floatList(as, true); }

void ascii(Assembler& as) {
    LineState& line = as.line;
    markLabel(as, 0x01);
    line.flags.lineIsData = true;
    // Only "|" or the line end stops the text, so ";", "*" and trailing blanks become data.
    while (line.cur() != '|' && line.cur() != '\n')
        line.appendCode(static_cast<uint8_t>(line.lineBuffer[static_cast<size_t>(line.scanPtr++)]));
    if (line.cur() == '|') ++line.scanPtr;
}

void fcc(Assembler& as) { delimitedText(as, TextEnd::AsWritten); }
void fcs(Assembler& as) { delimitedText(as, TextEnd::HighBit); }
void fcn(Assembler& as) { delimitedText(as, TextEnd::Nul); }

void blkb(Assembler& as) { filledBlock(as, 1, 0x01, evalByte); }

void fill(Assembler& as) {
    LineState& line = as.line;
    markLabel(as, 0x01);
    evalByte(as);
    rejectExternal(as);
    Fill fill{as.expr.result.value, as.expr.slot(1)};
    skipBlanks(line);
    if (line.cur() != ',') {
        reportError(as, ErrorCode::SyntaxError);
        return;
    }
    ++line.scanPtr;
    skipBlanks(line);
    evalPlain(as);
    rejectExternal(as);
    // A count must fit the 16-bit address space; a negative one is no count.
    const Value80& count = as.expr.result.value;
    uint32_t length = count.bits <= 0xFFFF ? static_cast<uint32_t>(count.bits) : 0;
    if (count.bits > 0xFFFF) reportError(as, ErrorCode::NumberTooLarge);
    writeFilledBlock(as, 1, length, fill);
}
void blkw(Assembler& as) { filledBlock(as, 2, 0x02, evalWord); }
void zeroBytes(Assembler& as) { filledBlock(as, 1, 0x01, nullptr); }

void align(Assembler& as) {
    LineState& line = as.line;
    markLabel(as, 0x01);
    evalUnsigned16(as);
    rejectExternal(as);
    uint32_t n = as.expr.result.value.low16();
    if (n == 0) {
        reportError(as, ErrorCode::IllegalArgument, line.operandStart);
        n = 1;
    }
    skipBlanks(line);
    clearItem(as); // the alignment's marks are not the fill's
    Fill fill;
    if (line.cur() == ',') {
        ++line.scanPtr;
        skipBlanks(line);
        evalByte(as);
        rejectExternal(as);
        fill.value = as.expr.result.value;
    }
    fill.token = as.expr.slot(1);
    // Within a section that the linker places, the location is an offset from
    // its start: the object file asks the linker for a start that keeps the
    // multiple, and in every section for a move that keeps it.
    if (n > 1 && as.run.passNumber == 2) queueAlignRecord(as, static_cast<uint16_t>(n));
    uint32_t past = static_cast<uint32_t>(line.locationCounter.bits % n);
    writeFilledBlock(as, 1, past == 0 ? 0 : n - past, fill);
}

void includeBinary(Assembler& as) {
    LineState& line = as.line;
    markLabel(as, 0x01);
    std::string name = fileNameOperand(line);
    std::string path;
    Platform::Handle h = openIncludedFile(as, name, path);
    if (h == Platform::kNoFile) {
        if (ErrorDetail* d = reportError(as, ErrorCode::NonExistentIncludeFile, line.operandStart))
            d->subject = name;
        return;
    }
    fileBlock(as, h, path);
}

void blkl(Assembler& as) { filledBlock(as, 4, 0x04, evalLong); }

void rmb(Assembler& as) {
    LineState& line = as.line;
    evalPlain(as);
    rejectExternal(as);
    // Set even for an amount of 0, unlike a filled block of length 0.
    line.sectionUsed = true;
    const Value80 amount = as.expr.result.value;
    line.sectionByteCount = Value80::fromWide(line.sectionByteCount.bits + amount.bits);
    line.flags.savedLocation = line.locationCounter;
    line.flags.listSavedLocation = true;
    // The counter moves in both passes, as no bytes are written here that would advance it, and it
    // must move before the location record is queued.
    addToValue(line.locationCounter, static_cast<int32_t>(amount.low32()));
    // Only the latest location reaches the object file, with the next code.
    queueLocationRecord(as);
}

} // namespace dir

} // namespace v6809
