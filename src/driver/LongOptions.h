#pragma once
#include <string>
#include <vector>

namespace v6809 {

struct Assembler;

enum class LongOptionResult { Continue, Exit, Stop };

// The long options that stand before the source name (after -q when it is
// given); `next` moves past them. Exit: --help or --version was answered.
// Stop: a message on standard error says what was wrong.
LongOptionResult parseLongOptions(Assembler& as, const std::vector<std::string>& args, size_t& next);

} // namespace v6809
