#pragma once
#include <string>
#include <vector>

namespace v6809 {

struct Assembler;

enum class LongOptionResult { Continue, Exit, Stop };

// Takes the options out of the command line, wherever they stand: the long
// options, -I DIR and -q. What is left, in order, goes to `names`: the source
// and object names, the listing option and the ASK answers; after "--" every
// word is one of those. Exit: --help or --version was answered. Stop: a
// message on standard error says what was wrong.
LongOptionResult parseOptions(Assembler& as, const std::vector<std::string>& args,
                              std::vector<std::string>& names);

} // namespace v6809
