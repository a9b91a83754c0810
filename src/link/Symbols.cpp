#include "link/Symbols.h"

#include "link/Inputs.h"

#include <algorithm>
#include <set>

namespace v6809::link {

namespace {

// The debug symbols of an input that are not among its publics, at their
// final addresses. A debug record keeps 16 bits of the value.
void addDebugSymbols(Link& link, size_t inputIndex) {
    const Input& in = link.inputs[inputIndex];
    std::set<std::string> publicNames;
    for (const objfile::SymbolRecord& s : in.file.publics) publicNames.insert(nameOf(s.name));
    for (const objfile::DebugSymbolRecord& d : in.file.debugSymbols) {
        std::string name = d.name.substr(0, std::min(d.name.find('\0'), d.name.size()));
        if (publicNames.count(name) != 0) continue;
        LinkedSymbol symbol{name, d.value, inputIndex, false};
        if (d.flags & objfile::kRelocatableFlag) {
            const Part& part = link.parts[in.parts[d.section]];
            symbol.value = nearerValue(d.value, 2, part) + part.displacement();
        }
        link.symbols.push_back(std::move(symbol));
    }
}

} // namespace

void resolveSymbols(Link& link) {
    for (size_t i = 0; i < link.inputs.size(); ++i) {
        const Input& in = link.inputs[i];
        for (const objfile::SymbolRecord& s : in.file.publics) {
            PublicSymbol symbol{nameOf(s.name), signedValue(s.value), i};
            if (s.flags & objfile::kRelocatableFlag)
                symbol.value += link.parts[in.parts[s.section]].displacement();
            link.symbols.push_back({symbol.name, symbol.value, i, true});
            auto [at, added] = link.publicByName.emplace(symbol.name, link.publics.size());
            if (!added) {
                link.error("symbol " + symbol.name + " is public in both " +
                           link.inputs[link.publics[at->second].input].path + " and " + in.path);
                continue;
            }
            link.publics.push_back(std::move(symbol));
        }
        addDebugSymbols(link, i);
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
