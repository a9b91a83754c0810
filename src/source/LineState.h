#pragma once
#include "core/Errors.h"
#include "expr/Value80.h"

#include <array>
#include <cstdint>

namespace v6809 {

// The line being assembled and the location it is assembled at.
struct LineState {
    static constexpr int kLineSize = 500;   // including the closing line feed
    static constexpr int kCodeSize = 255;   // a code record counts its bytes in 8 bits
    static constexpr int kSymbolWork = 69;  // name work area
    static constexpr int kNameLimit = 33;   // characters of a label or operation word kept
    static constexpr int kLinePadding = 32; // behind the line: a word read from it is read in whole words

    std::array<char, kLineSize + kLinePadding> lineBuffer{'\n'};
    int scanPtr = 0;
    int lineStart = 0;
    int operandStart = 0;
    int operationStart = 0; // where the operation word starts, on a line that has one
    std::array<char, kSymbolWork> symbolWork{};
    std::array<char, 32> operationText{};

    Value80 locationCounter;
    uint16_t locationBank = 0;
    uint16_t currentSection = 0;
    uint8_t currentSectionAttr = 0; // bit 0: the current section is a direct-page section
    Value80 sectionByteCount;
    bool sectionUsed = false;

    std::array<uint8_t, kCodeSize> lineCode{};
    int codeCount = 0;

    bool inCommentBlock = false;
    char commentDelimiter = 0;

    // Cleared at the start of every line. Every flag is 0 when clear and the
    // two values come last, so that clearing them is four wide stores.
    struct Flags {
        bool errorFlag = false;
        ErrorCode error = ErrorCode::None;
        bool listNoAddress = false;
        bool relaxedEndCheck = false;
        bool suppressLineListing = false;
        bool forceLineListing = false;
        bool showCondDepth = false;
        bool moreCodeBytes = false;
        uint16_t bytesNotShown = 0;
        bool lineIsData = false;
        bool lineIsWordData = false;
        bool lineIsInstruction = false; // the operation was a mnemonic: --cycles lists its cycles
        bool listValue = false;
        bool listSavedLocation = false;
        bool codeOverflow = false;
        uint16_t listedSegment = 0;
        // Where the word ends that the label field scanned and found to be no
        // label, so that the operation field need not scan it again; 0 when
        // there is none (such a word never ends at the first column).
        int operationEnd = 0;
        Value80 listedValue;
        Value80 savedLocation;
    } flags;

    // The line reached its label or operation field: the per-line states of
    // the other parts may have changed and are reset before the next line.
    // Lines that are blank or comment only leave them as they were.
    bool fieldsUsed = true;

    void resetLine() {
        flags = Flags{};
        codeCount = 0;
    }

    // The character at position i; a NUL outside the buffer, so that looking one
    // or two characters behind the scan never leaves it.
    char at(int i) const {
        return static_cast<unsigned>(i) < static_cast<unsigned>(kLineSize)
                   ? lineBuffer[static_cast<size_t>(i)]
                   : '\0';
    }
    char cur() const { return at(scanPtr); }

    // Room for a field of n bytes. A line that would carry more than a code
    // record can hold keeps the fields that fit whole and is marked; nothing is
    // kept after the first field that does not fit, so that no relocation record
    // points past the kept bytes.
    bool roomFor(int n) {
        if (!flags.codeOverflow && codeCount + n <= kCodeSize) return true;
        flags.codeOverflow = true;
        return false;
    }

    // Appends a code byte, a field of its own.
    bool appendCode(uint8_t b) {
        if (!roomFor(1)) return false;
        lineCode[static_cast<size_t>(codeCount++)] = b;
        return true;
    }
};

} // namespace v6809
