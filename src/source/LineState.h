#pragma once
#include "core/Errors.h"
#include "expr/Value80.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace v6809 {

// The line being assembled and the location it is assembled at.
struct LineState {
    static constexpr int kLineSize = 500;   // including the closing line feed
    static constexpr int kCodeSize = 255;   // a code record counts its bytes in 8 bits
    static constexpr int kSymbolWork = 69;  // name work area
    static constexpr int kNameLimit = 33;   // characters of a label or operation word kept
    static constexpr int kLinePadding = 32; // behind the line: a search reads it in whole steps

    // The line, and behind the buffer a line feed that no line overwrites: a
    // search for a set that holds the line feed ends there at the latest.
    std::array<char, kLineSize + kLinePadding> lineBuffer = [] {
        std::array<char, kLineSize + kLinePadding> text{};
        text[0] = text[kLineSize] = '\n';
        return text;
    }();
    int scanPtr = 0;
    int lineStart = 0;
    int operandStart = 0;
    int operationStart = 0;  // where the operation word starts, on a line that has one
    int operationLength = 0; // and the characters of it the name work area keeps
    std::array<char, kSymbolWork> symbolWork{};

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
        Value80 listedValue;
        Value80 savedLocation;
    } flags;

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

    // The operation word as written, case kept: its first 32 characters, up
    // to a NUL it may hold.
    std::string_view operationText() const {
        const char* text = lineBuffer.data() + operationStart;
        size_t n = static_cast<size_t>(operationLength < 32 ? operationLength : 32);
        for (size_t i = 0; i < n; ++i)
            if (text[i] == '\0') return std::string_view(text, i);
        return std::string_view(text, n);
    }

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
