#include "link/FixUps.h"

#include "link/FixUpRules.h"
#include "link/Inputs.h"
#include "link/StreamPosition.h"

namespace v6809::link {

using objfile::Record;
using objfile::RecordType;

namespace {

Wide signedField(uint64_t field, int width) {
    const Wide top = Wide{1} << (8 * width - 1);
    return field >= top ? static_cast<Wide>(field) - 2 * top : static_cast<Wide>(field);
}

Wide fieldMask(int width) { return (Wide{1} << (8 * width)) - 1; }

std::string decimal(Wide value) { return std::to_string(static_cast<long long>(value)); }

class InputImage {
public:
    InputImage(Link& link, size_t inputIndex)
        : link_(link), index_(inputIndex), in_(link.inputs[inputIndex]), pos_(in_.file.sections.size()) {}

    void run() {
        for (const Record& r : in_.file.records) {
            switch (r.type) {
            case RecordType::Code: code(r); break;
            case RecordType::SectionRelocation:
            case RecordType::ExternalRelocation: fixUp(r); break;
            case RecordType::StartAddress: start(r); break;
            default: pos_.step(r); break;
            }
        }
    }

private:
    const Part& partOf(uint8_t sectionIndex) const { return link_.parts[in_.parts[sectionIndex]]; }

    void code(const Record& r) {
        pos_.step(r);
        code_ = &r;
        codePart_ = in_.parts[pos_.section()];
        Part& part = link_.parts[codePart_];
        codePlaced_ = pos_.codeAddress() + part.displacement();
        for (size_t i = 0; i < r.code.size(); ++i) {
            // Placement has kept every part inside the image.
            auto at = static_cast<size_t>(codePlaced_ + static_cast<Wide>(i));
            uint32_t& owner = link_.owner[at];
            if (owner != 0 && !part.reportedTwice) {
                part.reportedTwice = true;
                const Part& other = link_.parts[owner - 1];
                link_.error("address " + formatAddress(static_cast<Wide>(at)) + " is written by section " +
                            link_.sections[other.section].name + " of " + link_.inputs[other.input].path +
                            " and again by section " + link_.sections[part.section].name + " of " + in_.path);
            }
            owner = static_cast<uint32_t>(codePart_ + 1);
            link_.bytes[at] = r.code[i];
        }
    }

    // The message of a fix-up whose result does not fit: file, line or record, field and symbol.
    void misfit(const Record& r, const std::string& problem) {
        const std::string symbol = r.type == RecordType::ExternalRelocation
                                       ? "external " + nameOf(in_.file.externals[r.externNumber].name)
                                   : r.section == objfile::kAbsoluteTargetSection
                                       ? std::string("an absolute target")
                                       : "section " + link_.sections[partOf(r.section).section].name;
        std::string where = r.relocation->extras & objfile::kExtraLine
                                ? "line " + std::to_string(r.line)
                                : "record at offset " + formatOffset(r.offset);
        std::string message = in_.path + ": " + where + ": " + r.relocation->name + " at " +
                              formatAddress(codePlaced_ + r.fieldOffset) + " for " + symbol + ": " + problem;
        if (*r.relocation->hint != '\0') message.append("; ").append(r.relocation->hint);
        link_.error(message);
    }

    void fixUp(const Record& r) {
        const FixUpKind& kind = *findFixUpKind(r.type, r.relocation->subCode);
        const int width = fieldWidth(kind, r);
        uint64_t field = 0;
        for (int i = 0; i < width; ++i)
            field = field << 8 | code_->code[r.fieldOffset + static_cast<size_t>(i)];

        const bool external = r.type == RecordType::ExternalRelocation;
        const bool absolute = !external && r.section == objfile::kAbsoluteTargetSection;
        const Part* target = external || absolute ? nullptr : &partOf(r.section);
        const Wide base = external   ? in_.externalValues[r.externNumber]
                          : absolute ? 0
                                     : target->displacement();
        Wide result = 0;
        switch (kind.rule) {
        case FixUpRule::Value:
            if (r.relocation->extras & objfile::kExtraValueHigh) {
                // A byte field whose record keeps the value's next byte: the
                // value is read as a word would be.
                result = nearerValue(uint64_t{r.valueHigh} << 8 | field, 2, *target) + base;
            } else {
                result = (external ? signedField(field, width) : nearerValue(field, width, *target)) + base;
            }
            if (result < kind.lowest || result > kind.highest) {
                misfit(r, formatAddress(result) + " does not fit in " + std::to_string(8 * width) +
                              " bits (" + decimal(kind.lowest) + " to " + decimal(kind.highest) + ")");
                return;
            }
            break;
        case FixUpRule::LowByte: result = static_cast<Wide>(field) + base; break;
        case FixUpRule::HighByte:
            result = ((static_cast<Wide>(field) << 8 | r.droppedLowByte) + base) >> 8;
            break;
        case FixUpRule::DirectByte: {
            // The assembler gave a relocatable operand the direct form only when
            // its high byte was the page it had been told of.
            const Wide assembledPage = pos_.pageGiven() ? pos_.page() : 0;
            const uint8_t page = pos_.pageGiven() ? pos_.page() : link_.options.directPage;
            const Wide address =
                external ? base + signedField(field, 1) : (assembledPage << 8 | field) + base;
            if (address < 0 || address > 0xFFFF || (address >> 8) != page) {
                misfit(r, "address " + formatAddress(address) + " is not in direct page " + formatPage(page));
                return;
            }
            result = address;
            break;
        }
        case FixUpRule::Relative: {
            const Wide end = Wide{r.location} + r.fieldOffset + r.size;
            const Wide placedEnd = end + link_.parts[codePart_].displacement();
            // The target as assembled, from the end of the field and its displacement.
            const Wide assembledTarget = (signedField(field, width) + end) & 0xFFFF;
            const Wide targetAddress =
                external   ? base + signedField(field, width)
                : absolute ? assembledTarget
                           : nearerValue(static_cast<uint64_t>(assembledTarget), 2, *target) + base;
            result = targetAddress - placedEnd;
            // An absolute target is reached around the end of the address space too.
            if (absolute) result = signedField(static_cast<uint64_t>(result & 0xFFFF), 2);
            const Wide reach = Wide{1} << (8 * width - 1);
            if (result < -reach || result >= reach) {
                misfit(r, "displacement " + formatAddress(result) + " to " + formatAddress(targetAddress) +
                              " does not fit in " + std::to_string(8 * width) + " bits (" + decimal(-reach) +
                              " to " + decimal(reach - 1) + ")");
                return;
            }
            break;
        }
        }
        result &= fieldMask(width);
        for (int i = width - 1; i >= 0; --i) {
            link_.bytes[static_cast<size_t>(codePlaced_ + r.fieldOffset + i)] =
                static_cast<uint8_t>(result & 0xFF);
            result >>= 8;
        }
    }

    void start(const Record& r) {
        Wide address = signedValue(r.address);
        if (r.startKind == 2) address += partOf(r.section).displacement();
        if (link_.hasStart) {
            link_.error("both " + link_.inputs[link_.startInput].path + " and " + in_.path +
                        " give a start address");
            return;
        }
        if (address < 0 || address > 0xFFFF) {
            link_.error(in_.path + ": the start address " + formatAddress(address) +
                        " lies outside $0000-$FFFF");
            return;
        }
        link_.hasStart = true;
        link_.start = address;
        link_.startInput = index_;
    }

    Link& link_;
    size_t index_;
    Input& in_;
    StreamPosition pos_;
    const Record* code_ = nullptr;
    size_t codePart_ = 0;
    Wide codePlaced_ = 0;
};

} // namespace

void buildImage(Link& link) {
    for (size_t i = 0; i < link.inputs.size(); ++i) InputImage(link, i).run();
}

} // namespace v6809::link
