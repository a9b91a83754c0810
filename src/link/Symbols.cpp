#include "link/Symbols.h"

#include "link/Inputs.h"

namespace v6809::link {

void resolveSymbols(Link& link) {
    for (size_t i = 0; i < link.inputs.size(); ++i) {
        const Input& in = link.inputs[i];
        for (const objfile::SymbolRecord& s : in.file.publics) {
            PublicSymbol symbol{nameOf(s.name), signedValue(s.value), i};
            if (s.flags & objfile::kRelocatableFlag)
                symbol.value += link.parts[in.parts[s.section]].displacement();
            auto [at, added] = link.publicByName.emplace(symbol.name, link.publics.size());
            if (!added) {
                link.error("symbol " + symbol.name + " is public in both " +
                           link.inputs[link.publics[at->second].input].path + " and " + in.path);
                continue;
            }
            link.publics.push_back(std::move(symbol));
        }
    }
    for (Input& in : link.inputs) {
        for (size_t n = 0; n < in.file.externals.size(); ++n) {
            std::string name = nameOf(in.file.externals[n].name);
            auto found = link.publicByName.find(name);
            if (found == link.publicByName.end()) {
                link.error(in.path + ": external " + name + " is not public in any input");
                continue;
            }
            in.externalValues[n] = link.publics[found->second].value;
        }
    }
}

} // namespace v6809::link
