#include "core/ConsoleReply.h"

#include "core/Assembler.h"

namespace v6809 {

namespace {
// A reply may be a file name as long as a path; one cut at this length is
// always too long for one, so a name is never shortened unnoticed.
constexpr size_t kReplyLimit = Platform::kMaxPath + 1;
} // namespace

bool readConsoleLine(Assembler& as, std::string& reply) {
    std::string raw;
    bool got = as.platform.readLine(raw);
    reply.clear();
    for (char c : raw)
        if (c != ' ' && c != '\t' && reply.size() < kReplyLimit) reply.push_back(c);
    return got;
}

} // namespace v6809
