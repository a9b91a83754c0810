#pragma once
// Words of directive operands that are read as names, not as expressions.
#include "source/CharClass.h"
#include "source/LineState.h"

#include <string>
#include <string_view>

namespace v6809 {

inline constexpr CharSet kEndsDirectiveWord = kListDelimiter | CharSet::of(std::string_view("*\0", 2));

// Skips blanks, then takes the word up to a blank, tab, line end, ",", ";",
// "*" or NUL; the word is seen where it stands in the line.
inline std::string_view collectWord(LineState& line) {
    skipBlanks(line);
    int start = line.scanPtr;
    while (!kEndsDirectiveWord.has(line.cur())) ++line.scanPtr;
    if (line.scanPtr == start) return {};
    return std::string_view(line.lineBuffer.data() + start, static_cast<size_t>(line.scanPtr - start));
}

// The file name of INCLUDE and INCLUDEBIN: as written, up to a field
// delimiter that no quotes enclose, a backslash taken as "/" as in the
// command line's names; the line holds less than a path.
inline std::string fileNameOperand(LineState& line) {
    std::string name;
    while (!isFieldDelimiter(line, line.cur())) {
        char c = line.cur();
        name.push_back(c == '\\' ? '/' : c);
        ++line.scanPtr;
    }
    return name;
}

// P, A, G, E in either case, then the digit 0; `exact` asks for the end of the word there.
inline bool isPage0(std::string_view word, bool exact) {
    bool prefix = word.size() >= 5 && toUpperChar(word[0]) == 'P' && toUpperChar(word[1]) == 'A' &&
                  toUpperChar(word[2]) == 'G' && toUpperChar(word[3]) == 'E' && word[4] == '0';
    return prefix && (!exact || word.size() == 5);
}

} // namespace v6809
