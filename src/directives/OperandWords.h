#pragma once
// Words of directive operands that are read as names, not as expressions.
#include "source/CharClass.h"
#include "source/LineState.h"

#include <string>

namespace v6809 {

// Skips blanks, then takes the word up to a blank, tab, line end, ",", ";" or "*".
inline std::string collectWord(LineState& line) {
    skipBlanks(line);
    std::string word;
    for (char c = line.cur();
         c != ' ' && c != '\t' && c != '\n' && c != ',' && c != ';' && c != '*' && c != '\0';
         c = line.cur()) {
        word.push_back(c);
        ++line.scanPtr;
    }
    return word;
}

// P, A, G, E in either case, then the digit 0; `exact` asks for the end of the word there.
inline bool isPage0(const std::string& word, bool exact) {
    bool prefix = word.size() >= 5 && toUpperChar(word[0]) == 'P' && toUpperChar(word[1]) == 'A' &&
                  toUpperChar(word[2]) == 'G' && toUpperChar(word[3]) == 'E' && word[4] == '0';
    return prefix && (!exact || word.size() == 5);
}

} // namespace v6809
