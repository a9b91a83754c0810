#include "core/Assembler.h"
#include "core/Diagnostics.h"
#include "directives/Directives.h"
#include "expr/Expr.h"
#include "source/CharClass.h"

#include <array>
#include <string>
#include <string_view>

namespace v6809 {

namespace {

// ON or OFF, in either case, before a field delimiter.
bool onOffOperand(Assembler& as) {
    LineState& line = as.line;
    int p = line.scanPtr;
    char first = toUpperChar(line.at(p)), second = toUpperChar(line.at(p + 1));
    if (first == 'O' && second == 'N' && isFieldDelimiterAt(line, p + 2)) {
        line.scanPtr += 2;
        return true;
    }
    if (first == 'O' && second == 'F' && toUpperChar(line.at(p + 2)) == 'F') {
        line.scanPtr += 3;
        if (!isFieldDelimiterAt(line, p + 3)) reportError(as, ErrorCode::IllegalArgument);
        return false;
    }
    reportError(as, ErrorCode::IllegalArgument);
    return false;
}

void setSwitch(Assembler& as, bool& setting) {
    as.line.flags.listNoAddress = true;
    setting = onOffOperand(as);
}

// The operand up to the end of the line, behind 8 blanks, for the page heading.
void headingText(Assembler& as, std::string& text) {
    LineState& line = as.line;
    text.clear();
    if (line.cur() == '\n') return;
    text.assign(8, ' ');
    for (int kept = 0; line.cur() != '\n'; ++line.scanPtr)
        if (kept++ < 79) text.push_back(line.cur());
}

// PL, PW, TOP and RECSIZE take an unsigned byte.
uint8_t byteOperand(Assembler& as) {
    as.line.flags.listNoAddress = true;
    evalUnsigned8(as);
    return as.expr.result.value.byte(0);
}

// LIST ON or OFF, obeyed in the LIST ON/OFF listing of pass 2 and under PASS1.
void listSwitch(Assembler& as, bool on) {
    bool obeyed =
        as.run.passNumber == 2 ? as.settings.listingMode == ListingMode::ListOnOff : as.listing.listPassOne;
    if (!obeyed) return;
    if (on) {
        as.settings.listingDestinations = as.run.chosenDestinations;
    } else {
        as.settings.listingDestinations = 0;
        as.line.flags.forceLineListing = true; // the line that turns the listing off is still listed
    }
}

// The option words of OPT in Motorola's assemblers: what each does here.
enum class OptEffect : uint8_t { ListOn, ListOff, Nothing };
struct OptWord {
    std::string_view word; // upper case; a value may follow it behind "="
    OptEffect effect;
};
// clang-format off
constexpr auto kOptWords = std::to_array<OptWord>({
    {"L",     OptEffect::ListOn},  {"LIST",  OptEffect::ListOn},
    {"NOL",   OptEffect::ListOff}, {"NOLIST", OptEffect::ListOff},
    // Listing layout, tables and object options: the listing, the symbol
    // table and the object file here have their own switches.
    {"ABS",   OptEffect::Nothing}, {"REL",   OptEffect::Nothing},
    {"C",     OptEffect::Nothing}, {"NOC",   OptEffect::Nothing},
    {"CL",    OptEffect::Nothing}, {"NOCL",  OptEffect::Nothing},
    {"CON",   OptEffect::Nothing}, {"NOCON", OptEffect::Nothing},
    {"CRE",   OptEffect::Nothing}, {"NOCRE", OptEffect::Nothing},
    {"E",     OptEffect::Nothing}, {"NOE",   OptEffect::Nothing},
    {"EXP",   OptEffect::Nothing}, {"NOEXP", OptEffect::Nothing},
    {"G",     OptEffect::Nothing}, {"NOG",   OptEffect::Nothing},
    {"LLE",   OptEffect::Nothing}, {"LLEN",  OptEffect::Nothing},
    {"M",     OptEffect::Nothing}, {"NOM",   OptEffect::Nothing},
    {"MC",    OptEffect::Nothing}, {"NOMC",  OptEffect::Nothing},
    {"MD",    OptEffect::Nothing}, {"NOMD",  OptEffect::Nothing},
    {"MEX",   OptEffect::Nothing}, {"NOMEX", OptEffect::Nothing},
    {"O",     OptEffect::Nothing}, {"NOO",   OptEffect::Nothing},
    {"P",     OptEffect::Nothing}, {"NOP",   OptEffect::Nothing},
    {"PAG",   OptEffect::Nothing}, {"NOPAG", OptEffect::Nothing},
    {"S",     OptEffect::Nothing}, {"NOS",   OptEffect::Nothing},
    {"U",     OptEffect::Nothing}, {"W",     OptEffect::Nothing}, {"NOW", OptEffect::Nothing},
});
// clang-format on

constexpr bool optWordsUnique() {
    for (size_t i = 0; i < kOptWords.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (kOptWords[i].word == kOptWords[j].word) return false;
    return true;
}
static_assert(optWordsUnique(), "every OPT word once");

const OptWord* findOptWord(std::string_view word) {
    std::string upper(word.substr(0, word.find('=')));
    toUpperLine(upper);
    for (const OptWord& o : kOptWords)
        if (o.word == upper) return &o;
    return nullptr;
}

bool optionLetter(char c) {
    constexpr std::string_view kLetters = "123ADEHSTXM";
    return kLetters.find(toUpperChar(c)) != std::string_view::npos;
}

} // namespace

namespace dir {

void spaces(Assembler& as) { setSwitch(as, as.expr.spaces); }
void macroFirst(Assembler& as) { setSwitch(as, as.macros.macrosFirst); }
void twoChar(Assembler& as) { setSwitch(as, as.expr.twoChar); }
void condList(Assembler& as) { setSwitch(as, as.listing.listSkippedLines); }
void macroList(Assembler& as) { setSwitch(as, as.listing.macroListing); }
void asciiList(Assembler& as) { setSwitch(as, as.listing.listAllDataBytes); }

void list(Assembler& as) {
    as.line.flags.listNoAddress = true;
    listSwitch(as, onOffOperand(as));
}

void pass1(Assembler& as) {
    as.line.flags.listNoAddress = true;
    bool on = onOffOperand(as);
    as.listing.listPassOne = on;
    as.settings.listingDestinations = on ? as.run.chosenDestinations : uint8_t{0};
    as.line.flags.forceLineListing = true;
}

void title(Assembler& as) { headingText(as, as.listing.titleLine); }
void subtitle(Assembler& as) { headingText(as, as.listing.subtitleLine); }

void page(Assembler& as) {
    as.line.flags.listNoAddress = true;
    if (as.settings.listingDestinations & dest::PrinterOrDisk)
        as.listing.lineCountOnPage = as.listing.pageLength;
}

void pageLength(Assembler& as) { as.listing.pageLength = static_cast<uint16_t>(byteOperand(as) + 1); }

void pageWidth(Assembler& as) {
    unsigned n = byteOperand(as);
    // Narrower pages leave no room for the listing's own columns.
    if (n < ListingWriter::kNarrowestPage) {
        reportError(as, ErrorCode::IllegalArgument);
        return;
    }
    ListingWriter& w = as.listing;
    w.lineWidth = static_cast<uint16_t>(n - 1);
    w.xrefColumns = xrefColumnsForDirective(w.lineWidth);
}

void topMargin(Assembler& as) { as.listing.topMargin = byteOperand(as); }

void localLabelCharacter(Assembler& as) {
    LineState& line = as.line;
    line.flags.listNoAddress = true;
    if (line.cur() == '\n') {
        reportError(as, ErrorCode::IllegalLabelFirstCharacter);
        return;
    }
    as.localLabels.localLabelChar = line.cur();
    ++line.scanPtr;
}

void symbols(Assembler& as) {
    as.line.flags.listNoAddress = true;
    if (as.run.passNumber == 2) as.object.symbolOutput = true;
}

void options(Assembler& as) {
    LineState& line = as.line;
    line.flags.listNoAddress = true;
    for (size_t i = 0; i < as.object.optionLetters.size(); ++i) {
        char c = line.cur();
        if (isOperandEnd(c)) return;
        ++line.scanPtr;
        if (optionLetter(c)) {
            as.object.optionLetters[i] = static_cast<uint8_t>(c);
            if (toUpperChar(c) == 'M' && as.run.passNumber == 2) as.object.symbolOutput = true;
        } else {
            reportError(as, ErrorCode::IllegalArgument);
        }
        skipBlanks(line);
        // Behind a blank without a comma the rest is commentary.
        if (line.cur() != ',') return;
        ++line.scanPtr;
        skipBlanks(line);
    }
}

void radix(Assembler& as) {
    LineState& line = as.line;
    line.flags.listNoAddress = true;
    char c = line.cur();
    if (isOperandEnd(c)) {
        as.expr.defaultRadix = 0;
        return;
    }
    ++line.scanPtr;
    int radix = 0;
    switch (toUpperChar(c)) {
    case '2':
    case 'B': radix = 2; break;
    case '8':
    case 'O':
    case 'Q': radix = 8; break;
    case 'H': radix = 16; break;
    case 'D': radix = 0; break;
    case '1':
        if (line.cur() == '0' || line.cur() == '6') {
            radix = line.cur() == '6' ? 16 : 0;
            ++line.scanPtr;
            break;
        }
        [[fallthrough]];
    default: reportError(as, ErrorCode::IllegalArgument);
    }
    as.expr.defaultRadix = radix;
}

void recordSize(Assembler& as) {
    uint8_t n = byteOperand(as);
    if (n == 0) reportError(as, ErrorCode::IllegalArgument);
    as.object.recordSize = n;
}

void fillCharacter(Assembler& as) {
    as.line.flags.listNoAddress = true;
    evalByte(as);
    as.object.fillChar = as.expr.result.value.byte(0);
}

void comment(Assembler& as) {
    LineState& line = as.line;
    line.flags.listNoAddress = true;
    // Without a delimiter the block could never end.
    if (line.cur() == '\n') {
        reportError(as, ErrorCode::IllegalArgument);
        return;
    }
    line.commentDelimiter = line.cur();
    ++line.scanPtr;
    line.inCommentBlock = true;
}

void opt(Assembler& as) {
    LineState& line = as.line;
    line.flags.listNoAddress = true;
    for (;;) {
        int start = line.scanPtr;
        while (!isOperandEnd(line.cur()) && line.cur() != ',') ++line.scanPtr;
        std::string_view word(line.lineBuffer.data() + start, static_cast<size_t>(line.scanPtr - start));
        if (!word.empty()) {
            const OptWord* o = findOptWord(word);
            if (o == nullptr) {
                if (warningDue(as, Warning::ForeignOption))
                    reportWarning(as, Warning::ForeignOption, start, {word});
            } else if (o->effect != OptEffect::Nothing) {
                listSwitch(as, o->effect == OptEffect::ListOn);
            }
        }
        if (line.cur() != ',') return;
        ++line.scanPtr;
        skipBlanks(line);
    }
}

void spc(Assembler& as) {
    LineState& line = as.line;
    unsigned n = 1;
    if (!isOperandEnd(line.cur())) n = byteOperand(as);
    // A line with an error is listed with it, as any other.
    if (line.flags.errorFlag) return;
    // The blank lines are listed where the line would be (not under MACLIST OFF).
    bool listed = !line.flags.suppressLineListing && as.settings.listingDestinations != 0;
    line.flags.suppressLineListing = true;
    if (!listed) return;
    for (unsigned i = 0; i < n; ++i) {
        pageStep(as);
        if (as.console.stopped()) return;
        emitListingLine(as, "\n");
    }
}

void foreignIgnored(Assembler& as) {
    LineState& line = as.line;
    line.flags.listNoAddress = true;
    if (warningDue(as, Warning::ForeignDirective))
        reportWarning(as, Warning::ForeignDirective, line.operationStart, {line.operationText()});
    line.scanPtr = findInLine<kFieldDelimiter>(line, line.scanPtr);
}

void macroDelimiters(Assembler& as) {
    as.line.flags.listNoAddress = true;
    MacroState& m = as.macros;
    switch (as.line.cur()) {
    case '{': m.delimiterOpen = '{', m.delimiterClose = '}'; break;
    case '[': m.delimiterOpen = '[', m.delimiterClose = ']'; break;
    case '(': m.delimiterOpen = '(', m.delimiterClose = ')'; break;
    default: reportError(as, ErrorCode::IllegalArgument);
    }
}

} // namespace dir

} // namespace v6809
