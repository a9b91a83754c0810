// The project's per-instruction vectors (tests/unit/SimVectorTable.h) as the
// JSON lines of v6809run --step-json, and the check of its results.
//
//   vector_lines write            every vector as one line, on standard output
//   vector_lines check RESULTS    compares each result line with its vector's
//                                 registers, memory and cycles and prints
//                                 "N passed, N failed"; exit status 0 when
//                                 every vector has a result and all passed
#include "SimVectorTable.h"
#include "platform/PosixPlatform.h"
#include "sim/JsonLines.h"

#include <map>
#include <string>
#include <vector>

using namespace v6809;
using namespace v6809::test;

namespace {

std::vector<const Vector*> allVectors() {
    std::vector<const Vector*> all;
    for (const auto* table : kVectorTables)
        for (const Vector& v : *table) all.push_back(&v);
    return all;
}

// The initial state of a vector: the base registers with its own, its code
// at $1000 and its memory bytes after it (a later cell of an address wins).
sim::CpuState initialState(const Vector& v) {
    const sim::Registers r = applied(baseRegisters(), v.before);
    sim::CpuState s{r.pc, r.a, r.b, r.dp, r.x, r.y, r.u, r.s, r.cc, {}};
    for (size_t i = 0; i < v.code.size(); ++i)
        s.ram.push_back({static_cast<uint16_t>(0x1000 + i), v.code[i]});
    for (const Byte& b : v.memory) s.ram.push_back({b.address, b.value});
    return s;
}

std::string writeAll() {
    std::string out;
    const std::vector<const Vector*> all = allVectors();
    for (size_t i = 0; i < all.size(); ++i) {
        sim::JsonWriter json(out);
        json.beginObject().key("name").string(all[i]->what).key("id").number(static_cast<int64_t>(i));
        json.key("initial");
        sim::writeCpuState(json, initialState(*all[i]));
        json.endObject();
        out += '\n';
    }
    return out;
}

bool readWhole(Platform& p, const std::string& path, std::string& text) {
    Platform::Handle h = p.openRead(path);
    if (h == Platform::kNoFile) return false;
    uint8_t block[65536];
    for (size_t n; (n = p.read(h, block, sizeof block)) != 0;) text.append(reinterpret_cast<char*>(block), n);
    p.close(h);
    return true;
}

// A member's raw JSON value read as the state of a vector ("final") or a number.
bool readState(std::string_view raw, sim::CpuState& state) {
    sim::TestVector holder;
    sim::JsonFault fault;
    const std::string line = "{\"initial\":" + std::string(raw) + "}";
    if (!sim::readTestVector(line, holder, fault)) return false;
    state = holder.initial;
    return true;
}

std::string hex(unsigned v, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string t(static_cast<size_t>(digits), '0');
    for (int i = digits; i-- > 0; v >>= 4) t[static_cast<size_t>(i)] = kDigits[v & 0xF];
    return t;
}

// What is wrong with one result, or nothing.
std::string compare(const Vector& v, const sim::CpuState& initial, const sim::CpuState& final,
                    uint64_t cycles) {
    std::string faults;
    const sim::Registers expected = applied(applied(baseRegisters(), v.before), v.after);
    const sim::Registers got{final.a, final.b, final.dp, final.cc, final.x,
                             final.y, final.u, final.s,  final.pc};
    if (!(got == expected))
        faults += " registers " + describe(got) + ", expected " + describe(expected) + ";";
    // The memory after: the initial cells, then what the instruction changed.
    std::map<uint16_t, uint8_t> memory;
    for (const auto& c : initial.ram) memory[c.address] = c.value;
    for (const Byte& b : v.written) memory[b.address] = b.value;
    std::map<uint16_t, bool> reported;
    for (const auto& c : final.ram) {
        auto at = memory.find(c.address);
        const uint8_t want = at == memory.end() ? 0 : at->second;
        if (c.value != want)
            faults +=
                " $" + hex(c.address, 4) + " holds " + hex(c.value, 2) + ", expected " + hex(want, 2) + ";";
        reported[c.address] = true;
    }
    for (const auto& c : initial.ram)
        if (!reported.count(c.address))
            faults += " $" + hex(c.address, 4) + " of the initial state is missing;";
    for (const Byte& b : v.written)
        if (!reported.count(b.address)) faults += " the write of $" + hex(b.address, 4) + " is missing;";
    if (cycles != v.cycles)
        faults += " " + std::to_string(cycles) + " cycles, expected " + std::to_string(v.cycles) + ";";
    return faults;
}

int checkAll(Platform& p, const std::string& path) {
    std::string text;
    if (!readWhole(p, path, text)) {
        p.writeError("vector_lines: " + path + ": cannot be opened\n");
        return 1;
    }
    const std::vector<const Vector*> all = allVectors();
    std::vector<bool> seen(all.size(), false);
    size_t passed = 0, failed = 0;
    size_t from = 0;
    for (uint32_t number = 1; from < text.size(); ++number) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(from, end - from);
        from = end + 1;
        sim::TestVector result;
        sim::JsonFault fault;
        std::string why;
        sim::CpuState final;
        uint64_t cycles = 0;
        size_t id = all.size();
        if (!sim::readTestVector(line, result, fault)) {
            why = std::string(" ").append(sim::formatJsonFault(number, fault));
        } else {
            bool haveFinal = false, haveCycles = false;
            for (const sim::RawMember& m : result.members) {
                if (m.name == "\"id\"") id = std::stoul(std::string(m.value));
                if (m.name == "\"final\"") haveFinal = readState(m.value, final);
                if (m.name == "\"cycles\"") {
                    haveCycles =
                        !m.value.empty() && m.value.find_first_not_of("0123456789") == std::string::npos;
                    if (haveCycles) cycles = std::stoull(std::string(m.value));
                }
            }
            if (id >= all.size() || seen[id]) {
                why = " an unknown or repeated id";
            } else if (!haveFinal || !haveCycles) {
                why = " no \"final\" state or no \"cycles\"";
            } else {
                seen[id] = true;
                why = compare(*all[id], result.initial, final, cycles);
            }
        }
        if (why.empty()) {
            ++passed;
            continue;
        }
        ++failed;
        p.writeOut("line " + std::to_string(number) + " (" + (id < all.size() ? all[id]->what : "?") +
                   "):" + why + "\n");
    }
    for (size_t i = 0; i < all.size(); ++i)
        if (!seen[i]) {
            ++failed;
            p.writeOut(std::string("no result for ") + all[i]->what + "\n");
        }
    p.writeOut(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed\n");
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    int status = 2;
    {
        PosixPlatform platform;
        if (args.size() == 1 && args[0] == "write") {
            platform.writeOut(writeAll());
            status = 0;
        } else if (args.size() == 2 && args[0] == "check") {
            status = checkAll(platform, args[1]);
        } else {
            platform.writeError("usage: vector_lines write | vector_lines check RESULTS\n");
        }
    }
    return status;
}
