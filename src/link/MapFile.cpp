#include "link/MapFile.h"

#include <algorithm>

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
    std::vector<const PublicSymbol*> byName;
    size_t nameWidth = 6;
    for (const PublicSymbol& s : link.publics) {
        byName.push_back(&s);
        nameWidth = std::max(nameWidth, s.name.size());
    }
    std::sort(byName.begin(), byName.end(),
              [](const PublicSymbol* a, const PublicSymbol* b) { return a->name < b->name; });
    std::vector<const PublicSymbol*> byValue = byName;
    std::stable_sort(byValue.begin(), byValue.end(),
                     [](const PublicSymbol* a, const PublicSymbol* b) { return a->value < b->value; });

    out += "\nSymbols by name\n";
    for (const PublicSymbol* s : byName)
        out.append("  ")
            .append(padded(s->name, nameWidth))
            .append(padded(formatAddress(s->value), 6))
            .append(link.inputs[s->input].path)
            .append("\n");
    out += "\nSymbols by address\n";
    for (const PublicSymbol* s : byValue)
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

} // namespace v6809::link
