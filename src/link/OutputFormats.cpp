#include "link/OutputFormats.h"

#include <algorithm>

namespace v6809::link {

namespace {

// S1 holds at most 252 data bytes (its count byte also counts the address and
// the checksum); an Intel HEX data record at most 255; a DECB block 65535.
constexpr size_t kSrecMaxData = 252;
constexpr size_t kIhexMaxData = 255;
constexpr uint32_t kDecbMaxBlock = 0xFFFF;

class TextRecord {
public:
    void byte(uint8_t b) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        text_.push_back(kDigits[b >> 4]);
        text_.push_back(kDigits[b & 0xF]);
        sum_ += b;
    }
    void word(uint32_t w) {
        byte(static_cast<uint8_t>(w >> 8));
        byte(static_cast<uint8_t>(w));
    }
    void raw(const char* text) { text_ += text; }
    uint8_t sum() const { return static_cast<uint8_t>(sum_); }
    // Appends the record with its checksum and a line feed.
    void endTo(std::vector<uint8_t>& out, uint8_t checksum) {
        byte(checksum);
        text_ += '\n';
        out.insert(out.end(), text_.begin(), text_.end());
        text_.clear();
        sum_ = 0;
    }

private:
    std::string text_;
    unsigned sum_ = 0;
};

// S-record: count of address, data and checksum bytes, then those; the
// checksum is the ones' complement of the low byte of their sum.
void srecLine(std::vector<uint8_t>& out, const char* type, uint32_t address, int addressBytes,
              const uint8_t* data, size_t n) {
    TextRecord r;
    r.raw(type);
    r.byte(static_cast<uint8_t>(addressBytes + n + 1));
    for (int i = addressBytes - 1; i >= 0; --i) r.byte(static_cast<uint8_t>(address >> (8 * i)));
    for (size_t i = 0; i < n; ++i) r.byte(data[i]);
    r.endTo(out, static_cast<uint8_t>(~r.sum()));
}

// Intel HEX: ':', count, address, type, data; the checksum makes the sum of all bytes 0.
void ihexLine(std::vector<uint8_t>& out, uint8_t type, uint32_t address, const uint8_t* data, size_t n) {
    TextRecord r;
    r.raw(":");
    r.byte(static_cast<uint8_t>(n));
    r.word(address);
    r.byte(type);
    for (size_t i = 0; i < n; ++i) r.byte(data[i]);
    r.endTo(out, static_cast<uint8_t>(-r.sum()));
}

// Splits each run into pieces of at most `size` bytes.
template <typename F> void eachPiece(const std::vector<Run>& runs, uint32_t size, F f) {
    for (const Run& run : runs)
        for (uint32_t done = 0; done < run.length; done += size)
            f(run.address + done, std::min(size, run.length - done));
}

std::vector<uint8_t> raw(const Link& link, const std::vector<Run>& runs) {
    std::vector<uint8_t> out;
    if (runs.empty()) return out;
    const uint32_t first = runs.front().address;
    const uint32_t end = runs.back().address + runs.back().length;
    out.assign(end - first, link.fillChar);
    for (const Run& run : runs)
        std::copy_n(link.bytes.begin() + run.address, run.length, out.begin() + (run.address - first));
    return out;
}

std::vector<uint8_t> srec(const Link& link, const std::vector<Run>& runs, const std::string& headerText) {
    std::vector<uint8_t> out;
    const std::string header = headerText.substr(0, kSrecMaxData);
    srecLine(out, "S0", 0, 2, reinterpret_cast<const uint8_t*>(header.data()), header.size());
    uint32_t count = 0;
    eachPiece(runs, static_cast<uint32_t>(std::min<size_t>(link.recordSize, kSrecMaxData)),
              [&](uint32_t address, uint32_t n) {
                  srecLine(out, "S1", address, 2, link.bytes.data() + address, n);
                  ++count;
              });
    // More records than S5 can count only with a record size of 1 over the whole image.
    if (count <= 0xFFFF)
        srecLine(out, "S5", count, 2, nullptr, 0);
    else
        srecLine(out, "S6", count, 3, nullptr, 0);
    srecLine(out, "S9", link.hasStart ? static_cast<uint32_t>(link.start) : 0, 2, nullptr, 0);
    return out;
}

std::vector<uint8_t> ihex(const Link& link, const std::vector<Run>& runs) {
    std::vector<uint8_t> out;
    eachPiece(
        runs, static_cast<uint32_t>(std::min<size_t>(link.recordSize, kIhexMaxData)),
        [&](uint32_t address, uint32_t n) { ihexLine(out, 0x00, address, link.bytes.data() + address, n); });
    if (link.hasStart) {
        // Start Linear Address: 32 bits, of which a 6809 uses the low 16.
        const auto start = static_cast<uint32_t>(link.start);
        const uint8_t eip[4] = {0, 0, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start)};
        ihexLine(out, 0x05, 0, eip, 4);
    }
    ihexLine(out, 0x01, 0, nullptr, 0);
    return out;
}

void putWord(std::vector<uint8_t>& out, uint32_t w) {
    out.push_back(static_cast<uint8_t>(w >> 8));
    out.push_back(static_cast<uint8_t>(w));
}

std::vector<uint8_t> decb(const Link& link, const std::vector<Run>& runs) {
    std::vector<uint8_t> out;
    eachPiece(runs, kDecbMaxBlock, [&](uint32_t address, uint32_t n) {
        out.push_back(0x00);
        putWord(out, n);
        putWord(out, address);
        out.insert(out.end(), link.bytes.begin() + address, link.bytes.begin() + address + n);
    });
    // Without a start address, EXEC runs the lowest loaded byte.
    uint32_t exec = link.hasStart  ? static_cast<uint32_t>(link.start)
                    : runs.empty() ? 0
                                   : runs.front().address;
    out.push_back(0xFF);
    putWord(out, 0);
    putWord(out, exec);
    return out;
}

} // namespace

std::vector<Run> placedRuns(const Link& link) {
    std::vector<Run> runs;
    for (uint32_t a = 0; a < link.owner.size(); ++a) {
        if (link.owner[a] == 0) continue;
        if (!runs.empty() && runs.back().address + runs.back().length == a)
            ++runs.back().length;
        else
            runs.push_back({a, 1});
    }
    return runs;
}

std::vector<uint8_t> formatOutput(const Link& link, OutputFormat format, const std::string& headerText) {
    const std::vector<Run> runs = placedRuns(link);
    switch (format) {
    case OutputFormat::Raw: return raw(link, runs);
    case OutputFormat::Srec: return srec(link, runs, headerText);
    case OutputFormat::Ihex: return ihex(link, runs);
    case OutputFormat::Decb: return decb(link, runs);
    }
    return {};
}

} // namespace v6809::link
