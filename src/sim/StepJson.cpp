#include "sim/StepJson.h"

#include "platform/Platform.h"
#include "sim/HexText.h"
#include "sim/JsonLines.h"
#include "sim/Machine.h"
#include "sim/RunTool.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace v6809::sim {

namespace {

// No vector line is longer; the largest sensible one lists all 64K addresses.
constexpr size_t kMaxLine = size_t{16} << 20;
constexpr size_t kReadBlock = 65536;

class VectorRunner {
public:
    VectorRunner(Platform& platform, const std::string& path)
        : p_(platform), path_(path), name_(path == "-" ? "standard input" : path),
          m_(std::make_unique<Machine>(platform)) {
        m_->logWrites(true);
    }

    int run() {
        if (path_ != "-") {
            handle_ = p_.openRead(path_);
            if (handle_ == Platform::kNoFile) return fail(path_ + ": cannot be opened");
        }
        std::string pending; // the start of a line not ended yet
        std::vector<uint8_t> block(kReadBlock);
        for (;;) {
            const size_t n = handle_ == Platform::kNoFile ? p_.readInput(block.data(), block.size())
                                                          : p_.read(handle_, block.data(), block.size());
            if (n == 0) break;
            pending.append(reinterpret_cast<const char*>(block.data()), n);
            size_t from = 0;
            for (size_t end; (end = pending.find('\n', from)) != std::string::npos; from = end + 1)
                if (!line(std::string_view(pending).substr(from, end - from))) return finish(status::kFailed);
            pending.erase(0, from);
            if (pending.size() > kMaxLine)
                return finish(
                    fail(name_ + ": line " + std::to_string(number_ + 1) + " is longer than 16 MiB"));
            // A runner that waits for each result before it sends the next vector gets it now.
            flush();
        }
        if (!pending.empty() && !line(pending)) return finish(status::kFailed);
        return finish(undefined_ != 0 ? status::kFault : 0);
    }

private:
    int fail(const std::string& message) {
        flush();
        p_.writeError("v6809run: " + message + "\n");
        return status::kFailed;
    }

    int finish(int status) {
        flush();
        p_.flushOut();
        if (handle_ != Platform::kNoFile) p_.close(handle_);
        handle_ = Platform::kNoFile;
        return status;
    }

    void flush() {
        if (out_.empty()) return;
        p_.writeOut(out_);
        p_.flushOut();
        out_.clear();
    }

    static bool blank(std::string_view line) {
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '\r') return false;
        return true;
    }

    bool line(std::string_view text) {
        ++number_;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (blank(text)) return true;
        JsonFault fault;
        if (!readTestVector(text, vector_, fault)) {
            fail(name_ + ": " + formatJsonFault(number_, fault));
            return false;
        }
        step();
        writeStepResult(out_, vector_, final_, cycles_);
        if (out_.size() >= kReadBlock) flush();
        return true;
    }

    // Marks an address of this vector; true the first time.
    bool first(uint16_t address) {
        if (seen_[address] == generation_) return false;
        seen_[address] = generation_;
        touched_.push_back(address);
        return true;
    }

    void step() {
        const CpuState& in = vector_.initial;
        Machine& m = *m_;
        m.reg = Registers{in.a, in.b, in.dp, in.cc, in.x, in.y, in.u, in.s, in.pc};
        m.cycles = 0;
        m.instructions = 0;
        m.waiting = Machine::Wait::None;
        m.attention = 0;
        m.nmiArmed = false;
        if (++generation_ == 0) { // the stamps wrapped: start them again
            std::fill(seen_.begin(), seen_.end(), 0);
            generation_ = 1;
        }
        touched_.clear();
        for (const CpuState::Cell& c : in.ram) {
            m.ram[c.address] = c.value;
            first(c.address);
        }
        const StepResult r = m.step();
        final_ =
            CpuState{m.reg.pc, m.reg.a, m.reg.b, m.reg.dp, m.reg.x, m.reg.y, m.reg.u, m.reg.s, m.reg.cc, {}};
        cycles_ = m.cycles;
        if (r == StepResult::UndefinedOpcode) {
            ++undefined_;
            std::string bytes;
            for (unsigned i = 0; i < m.fault.length; ++i)
                bytes.append(" ").append(hexDigits(m.fault.bytes[i], 2));
            flush();
            p_.writeError("v6809run: " + name_ + ": line " + std::to_string(number_) +
                          ": undefined instruction at " + wordValue(m.fault.address) + ":" + bytes + "\n");
        }
        for (const WriteRecord& w : m.writeLog()) first(w.address);
        // Every address the vector touched is 0 again for the next one.
        for (const uint16_t a : touched_) {
            final_.ram.push_back({a, m.ram[a]});
            m.ram[a] = 0;
        }
    }

    Platform& p_;
    std::string path_;
    std::string name_;
    std::unique_ptr<Machine> m_;
    Platform::Handle handle_ = Platform::kNoFile;
    uint32_t number_ = 0;
    uint32_t undefined_ = 0;
    TestVector vector_;
    CpuState final_;
    uint64_t cycles_ = 0;
    std::string out_;
    std::vector<uint32_t> seen_ = std::vector<uint32_t>(0x10000, 0);
    uint32_t generation_ = 0;
    std::vector<uint16_t> touched_;
};

} // namespace

int runStepJson(Platform& platform, const std::string& path) { return VectorRunner(platform, path).run(); }

} // namespace v6809::sim
