#include "core/ConsoleReply.h"

#include "core/Assembler.h"

namespace v6809 {

namespace {
constexpr size_t kReplyLimit = 118; // a reply field holds 120 bytes with its line feed and terminator
}

bool readConsoleLine(Assembler& as, std::string& reply) {
    std::string raw;
    bool got = as.platform.readLine(raw);
    reply.clear();
    for (char c : raw)
        if (c != ' ' && c != '\t' && reply.size() < kReplyLimit) reply.push_back(c);
    return got;
}

} // namespace v6809
