// Assembles arbitrary bytes in memory: nothing may crash, hang or read out of
// bounds, whatever the source, the include file, the answers and the options.
//
// An input whose first byte has bit 7 set starts with a control byte:
//   bits 0-3  the listing option (see kListings)
//   bit 4     -q
//   bit 5     --diagnostics
//   bit 6     an ESC key waiting for the first look at the keyboard, and
//             --absolute-targets with -q, --syntax motorola without it
// The rest, or the whole of any other input, is split at bytes 0xFE into the
// source (prog.asm), the include file (inc.asm, also found as lib/other.asm
// through --include-dir) and the answers: one command-line word per line, and
// the same text again as standard input.
#include "driver/Driver.h"
#include "platform/MemoryPlatform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr const char* kListings[] = {"-DX", "-N",   "-T",   "-PX", "-D", "-ET", "-ED", "-EP",
                                     "-LT", "-LDX", "-LPX", "-P",  "-Z", "",    "-E",  "-LD,out"};

std::vector<uint8_t> part(const uint8_t*& p, const uint8_t* end) {
    const uint8_t* start = p;
    while (p < end && *p != 0xFE) ++p;
    std::vector<uint8_t> bytes(start, p);
    if (p < end) ++p;
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t control = 0;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    if (size > 0 && (data[0] & 0x80)) {
        control = data[0];
        ++p;
    }
    v6809::MemoryPlatform platform;
    platform.files["prog.asm"] = part(p, end);
    platform.files["inc.asm"] = part(p, end);
    platform.files["lib/other.asm"] = platform.files["inc.asm"];
    std::vector<uint8_t> answers = part(p, end);
    platform.input.assign(answers.begin(), answers.end());

    std::vector<std::string> args;
    if (control & 0x10) args.push_back("-q");
    if (control & 0x20) args.push_back("--diagnostics");
    if (control & 0x40) {
        if (control & 0x10)
            args.push_back("--absolute-targets");
        else
            args.insert(args.end(), {"--syntax", "motorola"});
        platform.keys.push_back(0x1B);
    }
    args.insert(args.end(), {"--include-dir", "lib", "prog", "out"});
    const std::string listing = kListings[control & 0x0F];
    if (!listing.empty()) args.push_back(listing);
    std::string word;
    for (char c : platform.input) {
        if (c != '\n') {
            word.push_back(c);
        } else if (args.size() < 64) {
            args.push_back(word);
            word.clear();
        }
    }
    v6809::runMain(platform, args);
    return 0;
}
