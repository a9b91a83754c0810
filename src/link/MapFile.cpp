#include "link/MapFile.h"

#include <algorithm>
#include <map>

namespace v6809::link {

namespace {

std::string padded(const std::string& text, size_t width) {
    std::string out = text;
    out.append(text.size() >= width ? 1 : width + 1 - text.size(), ' ');
    return out;
}

std::string range(Wide address, Wide length) {
    std::string text = formatAddress(address);
    if (length > 0) text.append("-").append(formatAddress(address + length - 1));
    return text;
}

const char* placedBy(PlacedBy how) {
    switch (how) {
    case PlacedBy::Option: return "--section";
    case PlacedBy::Origin: return "origin";
    case PlacedBy::DirectPage: return "direct page";
    case PlacedBy::Base: return "base";
    }
    return "";
}

void sections(const Link& link, std::string& out) {
    std::vector<const Section*> order;
    size_t nameWidth = 7;
    for (const Section& s : link.sections) {
        order.push_back(&s);
        nameWidth = std::max(nameWidth, s.name.size());
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Section* a, const Section* b) { return a->address < b->address; });
    out += "Sections\n";
    out.append("  ")
        .append(padded("Section", nameWidth))
        .append(padded("Address", 12))
        .append(padded("Size", 6));
    out.append(padded("Placed", 11)).append("Files\n");
    for (const Section* s : order) {
        std::string files;
        for (size_t index : s->parts) {
            const Part& p = link.parts[index];
            if (!files.empty()) files += ", ";
            files += link.inputs[p.input].path;
            if (p.occupies() && s->parts.size() > 1) files.append(" ").append(range(p.placed, p.length()));
        }
        out.append("  ").append(padded(s->name, nameWidth)).append(padded(range(s->address, s->length), 12));
        out.append(padded(formatAddress(s->length), 6)).append(padded(placedBy(s->placedBy), 11));
        out.append(files).append("\n");
    }
}

void symbols(const Link& link, std::string& out) {
    std::vector<const LinkedSymbol*> byName;
    size_t nameWidth = 6;
    for (const LinkedSymbol& s : link.symbols) {
        byName.push_back(&s);
        nameWidth = std::max(nameWidth, s.name.size());
    }
    // A name that several inputs carry keeps the inputs' order.
    std::stable_sort(byName.begin(), byName.end(),
                     [](const LinkedSymbol* a, const LinkedSymbol* b) { return a->name < b->name; });
    std::vector<const LinkedSymbol*> byValue = byName;
    std::stable_sort(byValue.begin(), byValue.end(),
                     [](const LinkedSymbol* a, const LinkedSymbol* b) { return a->value < b->value; });

    out += "\nSymbols by name\n";
    for (const LinkedSymbol* s : byName)
        out.append("  ")
            .append(padded(s->name, nameWidth))
            .append(padded(formatAddress(s->value), 6))
            .append(link.inputs[s->input].path)
            .append("\n");
    out += "\nSymbols by address\n";
    for (const LinkedSymbol* s : byValue)
        out.append("  ")
            .append(padded(formatAddress(s->value), 6))
            .append(padded(s->name, nameWidth))
            .append(link.inputs[s->input].path)
            .append("\n");
}

} // namespace

std::string mapText(const Link& link) {
    std::string out;
    sections(link, out);
    symbols(link, out);
    out += "\nStart address ";
    if (link.hasStart)
        out.append(formatAddress(link.start))
            .append(" (")
            .append(link.inputs[link.startInput].path)
            .append(")");
    else
        out.append("none");
    out += "\n";
    return out;
}

std::vector<SymbolAddress> symbolList(const Link& link) {
    // One line a name, so that the file can be included: a public, else the
    // first input's symbol of that name.
    std::map<std::string, const LinkedSymbol*> byName;
    for (const LinkedSymbol& s : link.symbols) {
        auto [at, added] = byName.emplace(s.name, &s);
        if (!added && s.isPublic && !at->second->isPublic) at->second = &s;
    }
    std::vector<SymbolAddress> list;
    for (const auto& [name, s] : byName) list.push_back({name, static_cast<uint16_t>(s->value & 0xFFFF)});
    std::stable_sort(list.begin(), list.end(),
                     [](const SymbolAddress& a, const SymbolAddress& b) { return a.address < b.address; });
    return list;
}

std::string symbolFileText(const Link& link) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const SymbolAddress& s : symbolList(link)) {
        out.append(s.name).append(" EQU $");
        for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(s.address >> shift) & 0xF];
        out += '\n';
    }
    return out;
}

} // namespace v6809::link
