#pragma once
// Runs whole assemblies in memory for the unit tests.
#include "driver/Driver.h"
#include "platform/MemoryPlatform.h"

#include <string>
#include <vector>

namespace v6809::test {

struct Result {
    MemoryPlatform platform;
    int status = -1;

    const std::string& out() const { return platform.output; }
    std::string file(const std::string& name) const { return platform.text(name); }
};

inline void addFile(MemoryPlatform& p, const std::string& name, const std::string& text) {
    p.files[name] = std::vector<uint8_t>(text.begin(), text.end());
}

// Runs the assembler on a prepared platform with the given command line.
inline Result runWith(MemoryPlatform p, const std::vector<std::string>& args) {
    Result r;
    r.platform = std::move(p);
    r.status = runMain(r.platform, args);
    return r;
}

// Assembles `source` as prog.asm; `args` follow the source name.
inline Result assemble(const std::string& source, std::vector<std::string> args = {},
                       const std::string& input = "") {
    MemoryPlatform p;
    addFile(p, "prog.asm", source);
    p.input = input;
    std::vector<std::string> all = {"prog"};
    all.insert(all.end(), args.begin(), args.end());
    return runWith(std::move(p), all);
}

// The texts every run prints, as the program documents them.
inline const std::string kSignOn = "\n                   6809 Macro Assembler   -   Version 4.00f \n"
                                   "                   v6809 is free software under the MIT licence\n\n";
inline const std::string kCommandList = "\n                         ***** Active Commands *****\n\n"
                                        "                           Ctrl S = Stop Output\n"
                                        "                           Ctrl Q = Start Output\n"
                                        "                           Esc  C = Stop Assembly\n"
                                        "                           Esc  T = Terminal Output\n"
                                        "                           Esc  P = Printer Output\n"
                                        "                           Esc  D = Disk Output\n"
                                        "                           Esc  M = Multiple Output\n"
                                        "                           Esc  N = No Output\n\n";

inline std::string banner(const std::string& in, const std::string& out) {
    return "\n\n\n               Vantorell 6809 Macro Assembler  -  Version 4.00f\n"
           "               ------------------------------------------------\n\n"
           "                       Input  Filename : " +
           in + "\n                       Output Filename : " + out + "\n\n\n";
}

// The summary as it reaches the terminal, which shows a form feed as a line feed.
inline std::string terminalSummary(unsigned lines, unsigned errors) {
    return "\n\n\n           Lines Assembled :  " + std::to_string(lines) +
           "             Assembly Errors :  " + std::to_string(errors) + "\n\n\n\n";
}

inline std::string errorLine(const std::string& message) { return "        ***** " + message + " *****\n"; }

} // namespace v6809::test

namespace v6809::test {

// The first page heading of a default page as the terminal shows it: the form
// feed as a line feed, the date of the test clock, empty title and subtitle.
inline std::string terminalHeading(unsigned page = 1) {
    std::string date = "  Tue Dec 22 2026 09:05";
    date.append(121 - date.size(), ' ');
    std::string number = std::to_string(page);
    return "\n" + date + "Page " + std::string(4 - number.size(), ' ') + number + "\n\n\n\n\n";
}

// Standard output of a quiet run with a full terminal listing: the heading and
// the listed lines of pass 2.
inline std::string quietListing(const std::string& source) {
    MemoryPlatform p;
    addFile(p, "prog.asm", source);
    p.files["prog.asm"] = std::vector<uint8_t>(source.begin(), source.end());
    Result r = runWith(std::move(p), {"-q", "prog", "-T"});
    std::string heading = terminalHeading();
    if (r.out().compare(0, heading.size(), heading) != 0) return "NO HEADING:" + r.out();
    return r.out().substr(heading.size());
}

// A listed line without address or code, as the terminal shows it.
inline std::string plainLine(unsigned number, const std::string& text) {
    std::string n = std::to_string(number);
    return std::string(5 - n.size(), ' ') + n + std::string(3 + 7 + 16 + 1, ' ') + text + "\n";
}

// A listed line with an address and no code.
inline std::string addressLine(unsigned number, const std::string& address, const std::string& text) {
    std::string n = std::to_string(number);
    return std::string(5 - n.size(), ' ') + n + "   " + address + std::string(3 + 16 + 1, ' ') + text + "\n";
}

} // namespace v6809::test

#include <algorithm>
#include <sstream>

namespace v6809::test {

// Assembles `prelude` (lines before) then `line`, and returns the code bytes `line`
// produced in pass 2 and the message of its first error ("" when none). The
// bytes are read from the code field of the full listing, which holds the five
// bytes of the longest instruction.
struct LineCode {
    std::vector<uint8_t> bytes;
    std::string error;
};

inline LineCode assembleLine(const std::string& line, const std::string& prelude = "",
                             const std::vector<std::string>& longOptions = {}) {
    std::string before = prelude;
    if (!before.empty() && before.back() != '\n') before += '\n';
    unsigned number = static_cast<unsigned>(std::count(before.begin(), before.end(), '\n')) + 1;
    MemoryPlatform p;
    addFile(p, "prog.asm", before + line + "\n");
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), longOptions.begin(), longOptions.end());
    args.insert(args.end(), {"prog", "-T"});
    Result r = runWith(std::move(p), args);
    LineCode code;
    std::istringstream out(r.out());
    std::string text;
    std::string n = std::to_string(number);
    std::string prefix = std::string(5 - n.size(), ' ') + n + "   ";
    while (std::getline(out, text)) {
        if (text.compare(0, prefix.size(), prefix) != 0) continue;
        std::istringstream field(text.size() > 15 ? text.substr(15, 16) : "");
        std::string hex;
        // Bytes show as two digits, word data as pairs of four.
        while (field >> hex)
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                code.bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        // Wrapped and continuation lines may stand between the line and its error line.
        std::string next;
        while (std::getline(out, next)) {
            if (next.compare(0, 14, "        ***** ") == 0) {
                code.error = next.substr(14, next.size() - 14 - 6);
                break;
            }
            if (next.size() > 5 && next[4] != ' ') break; // the next numbered line
        }
        break;
    }
    return code;
}

} // namespace v6809::test
