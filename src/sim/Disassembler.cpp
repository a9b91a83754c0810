#include "sim/Disassembler.h"

#include "isa/Decoder.h"
#include "isa/IndexedForms.h"
#include "isa/Opcodes.h"
#include "isa/Registers.h"
#include "sim/HexText.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace v6809::sim {

namespace {

using isa::IndexKind;
using isa::Mode;

// The pieces one after the other. (Chains of + on temporaries trip a false
// -Wrestrict in GCC 12.)
template <typename... Pieces> std::string join(const Pieces&... pieces) {
    std::string text;
    (text.append(std::string_view(pieces)), ...);
    return text;
}

// "*+5", "*-3", "*": an address as a distance from the instruction's start,
// which the assembler treats as relocatable, as it does a label.
std::string fromHere(int distance) {
    if (distance == 0) return "*";
    return join(distance > 0 ? "*+" : "*-", std::to_string(distance > 0 ? distance : -distance));
}

// Whether v6809 writes this instruction with exactly these bytes. It writes
// no TFR or EXG between registers of different sizes, and a PC-relative
// postbyte only with bits 5 and 6 clear.
bool assemblable(const isa::Instruction& in) {
    if (!in.ok()) return false;
    if (in.op->mode == Mode::RegisterPair)
        return isa::registerInfo(isa::transferSource(in.postbyte)).bits ==
               isa::registerInfo(isa::transferDestination(in.postbyte)).bits;
    if (in.op->mode == Mode::Indexed && !in.indexed->registerField) return (in.postbyte & 0x60) == 0;
    return true;
}

bool isPcRelative(const isa::Instruction& in) {
    return in.op->mode == Mode::Indexed &&
           (in.indexed->kind == IndexKind::Pcr8 || in.indexed->kind == IndexKind::Pcr16);
}

// A branch, an n,PCR operand or a JMP/JSR address names a place in the
// program; such places get labels.
bool hasTarget(const isa::Instruction& in, uint16_t& target) {
    switch (in.op->mode) {
    case Mode::Relative8:
    case Mode::Relative16: target = in.target(); return true;
    case Mode::Indexed:
        if (!isPcRelative(in)) return false;
        target = in.target();
        return true;
    case Mode::Extended:
        if (in.op->mnemonic != "JMP" && in.op->mnemonic != "JSR") return false;
        target = in.operand;
        return true;
    default: return false;
    }
}

// How an operand names the places it holds.
class Places {
public:
    virtual ~Places() = default;
    // An address held whole: extended, extended indirect.
    virtual std::string address(uint16_t address) const = 0;
    // The low byte of a direct address.
    virtual std::string direct(uint8_t low) const = 0;
    // A branch target or an n,PCR place: `displacement` as encoded, in a field of `range`.
    virtual std::string relative(const isa::Instruction& in, int displacement, int range) const = 0;
};

std::string indexedText(const isa::Instruction& in, const Places& places) {
    const isa::IndexedForm& form = *in.indexed;
    const std::string r(isa::registerInfo(isa::kIndexRegisters[isa::indexRegister(in.postbyte)]).name);
    const int offset8 = static_cast<int8_t>(in.operand & 0xFF);
    const int offset16 = static_cast<int16_t>(in.operand);
    std::string text;
    switch (form.kind) {
    case IndexKind::Offset5: text = join(std::to_string(isa::offset5(in.postbyte)), ",", r); break;
    case IndexKind::NoOffset: text = join(",", r); break;
    case IndexKind::Offset8: text = join("<", std::to_string(offset8), ",", r); break;
    case IndexKind::Offset16: text = join(">", wordValue(in.operand), ",", r); break;
    case IndexKind::AccumulatorA: text = join("A,", r); break;
    case IndexKind::AccumulatorB: text = join("B,", r); break;
    case IndexKind::AccumulatorD: text = join("D,", r); break;
    case IndexKind::Increment1: text = join(",", r, "+"); break;
    case IndexKind::Increment2: text = join(",", r, "++"); break;
    case IndexKind::Decrement1: text = join(",-", r); break;
    case IndexKind::Decrement2: text = join(",--", r); break;
    case IndexKind::Pcr8: text = join("<", places.relative(in, offset8, 128), ",PCR"); break;
    case IndexKind::Pcr16: text = join(">", places.relative(in, offset16, 32768), ",PCR"); break;
    case IndexKind::ExtendedIndirect: return join("[", places.address(in.operand), "]");
    }
    return form.indirect ? join("[", text, "]") : text;
}

// The operand in the form that forces its encoding.
std::string operandText(const isa::Instruction& in, const Places& places) {
    switch (in.op->mode) {
    case Mode::None:
    case Mode::Inherent: return "";
    case Mode::Immediate8: return join("#", byteValue(in.operand));
    case Mode::Immediate16: return join("#", wordValue(in.operand));
    case Mode::Direct: return join("<", places.direct(static_cast<uint8_t>(in.operand)));
    case Mode::Extended: return join(">", places.address(in.operand));
    case Mode::Indexed: return indexedText(in, places);
    case Mode::Relative8: return places.relative(in, static_cast<int8_t>(in.operand & 0xFF), 128);
    case Mode::Relative16: return places.relative(in, static_cast<int16_t>(in.operand), 32768);
    case Mode::RegisterPair:
        return join(isa::registerInfo(isa::transferSource(in.postbyte)).name, ",",
                    isa::registerInfo(isa::transferDestination(in.postbyte)).name);
    case Mode::RegisterListS:
    case Mode::RegisterListU: {
        std::string list;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (!(in.postbyte & (1u << bit))) continue;
            if (!list.empty()) list += ",";
            list += isa::registerInfo(isa::stackRegister(bit, in.op->mode == Mode::RegisterListU)).name;
        }
        return list;
    }
    }
    return "";
}

// A trace names what a symbol names and writes every other place as its address.
class TracePlaces final : public Places {
public:
    explicit TracePlaces(const SymbolNames& names) : names_(names) {}
    std::string address(uint16_t address) const override {
        auto n = names_.find(address);
        return n != names_.end() ? n->second : wordValue(address);
    }
    std::string direct(uint8_t low) const override { return byteValue(low); }
    std::string relative(const isa::Instruction& in, int, int) const override { return address(in.target()); }

private:
    const SymbolNames& names_;
};

struct Line {
    uint16_t address = 0;
    bool instruction = false;
    // An instruction, or for FCB one the processor runs but v6809 does not write so.
    isa::Instruction in;
    std::vector<uint8_t> data; // for FCB
};

class Writer final : public Places {
public:
    Writer(const std::vector<ImageSegment>& segments, const SymbolNames& names) : names_(names) {
        std::vector<const ImageSegment*> sorted;
        for (const ImageSegment& s : segments) sorted.push_back(&s);
        std::stable_sort(sorted.begin(), sorted.end(), [](const ImageSegment* a, const ImageSegment* b) {
            return a->address < b->address;
        });
        for (const ImageSegment* s : sorted) sweep(*s);
        placeLabels();
    }

    std::string text() {
        out_ = "* disassembled by v6809dis\n";
        for (const auto& [address, name] : names_)
            if (!labelled(address)) field("", name, "EQU", wordValue(address), "");
        for (const Piece& p : pieces_) {
            field("", "", "ORG", wordValue(p.address), "");
            for (size_t i = p.first; i < p.last; ++i) line(lines_[i]);
        }
        field("", "", "END", "", "");
        return out_;
    }

private:
    struct Piece {
        uint16_t address;
        size_t first, last; // in lines_
    };

    // Decodes from the start of the segment on. An instruction v6809 writes
    // otherwise is data as a whole; a byte that begins no instruction is
    // data, and decoding goes on behind it.
    void sweep(const ImageSegment& s) {
        size_t size = std::min<size_t>(s.bytes.size(), 0x10000 - s.address);
        Piece piece{s.address, lines_.size(), 0};
        for (size_t pos = 0; pos < size;) {
            uint16_t address = static_cast<uint16_t>(s.address + pos);
            isa::Instruction in = isa::decode(s.bytes.data() + pos, size - pos, address);
            Line l;
            l.address = address;
            if (in.ok()) {
                l.instruction = assemblable(in);
                l.in = in;
                if (!l.instruction) l.data.assign(in.bytes.begin(), in.bytes.begin() + in.length);
                pos += in.length;
            } else {
                l.data.push_back(s.bytes[pos]);
                pos += 1;
            }
            lineStart_.insert(address);
            lines_.push_back(std::move(l));
        }
        piece.last = lines_.size();
        if (piece.last > piece.first) pieces_.push_back(piece);
    }

    // Every target at the start of a line gets a label (a name of the symbol
    // file, else Lhhhh), and so does every line a symbol names; runs of data
    // bytes are joined into FCB lines of eight, broken where a label stands.
    void placeLabels() {
        std::set<std::string> taken;
        for (const auto& [address, name] : names_) taken.insert(name);
        auto label = [&](uint16_t address) {
            if (labels_.count(address) != 0 || lineStart_.count(address) == 0) return;
            auto named = names_.find(address);
            if (named != names_.end()) {
                labels_[address] = named->second;
                return;
            }
            std::string name = join("L", hexDigits(address, 4));
            while (taken.count(name) != 0) name += "_";
            taken.insert(name);
            labels_[address] = name;
        };
        for (const auto& [address, name] : names_) label(address);
        for (const Line& l : lines_) {
            uint16_t target = 0;
            if (l.instruction && hasTarget(l.in, target)) label(target);
        }
        std::vector<Line> joined;
        for (Piece& p : pieces_) {
            size_t first = joined.size();
            for (size_t i = p.first; i < p.last; ++i) {
                Line& l = lines_[i];
                auto loose = [](const Line& d) { return !d.instruction && !d.in.ok(); };
                bool join = loose(l) && joined.size() > first && loose(joined.back()) &&
                            joined.back().data.size() < 8 && labels_.count(l.address) == 0;
                if (join)
                    joined.back().data.push_back(l.data.front());
                else
                    joined.push_back(std::move(l));
            }
            p.first = first;
            p.last = joined.size();
        }
        lines_ = std::move(joined);
    }

    bool labelled(uint16_t address) const { return labels_.count(address) != 0; }

    // The name of an address for an operand that holds it whole.
    std::string address(uint16_t address) const override {
        auto l = labels_.find(address);
        if (l != labels_.end()) return l->second;
        auto n = names_.find(address);
        return n != names_.end() ? n->second : wordValue(address);
    }

    // Only a name of an EQU: a label would be relocatable, and a relocatable
    // direct operand makes the linker put its section in the direct page.
    std::string direct(uint8_t low) const override {
        auto n = names_.find(low);
        return n != names_.end() && !labelled(low) ? n->second : byteValue(low);
    }

    // A PC-relative place: its label when the assembler's displacement to it
    // is the one encoded, else its distance from the instruction's start.
    std::string relative(const isa::Instruction& in, int displacement, int range) const override {
        uint16_t target = in.target();
        auto l = labels_.find(target);
        int fromEnd = static_cast<int>(target) - static_cast<int>(in.address + in.length);
        if (l != labels_.end() && fromEnd == displacement && fromEnd >= -range && fromEnd < range)
            return l->second;
        return fromHere(displacement + in.length);
    }

    void line(const Line& l) {
        auto label = labels_.find(l.address);
        std::string name = label != labels_.end() ? label->second : "";
        std::string bytes;
        if (l.instruction) {
            for (unsigned i = 0; i < l.in.length; ++i) bytes += join(" ", hexDigits(l.in.bytes[i], 2));
            field(name, "", std::string(l.in.op->mnemonic), operandText(l.in, *this),
                  join(hexDigits(l.address, 4), ":", bytes));
            return;
        }
        std::string values;
        for (uint8_t b : l.data) {
            values += join(values.empty() ? "" : ",", byteValue(b));
            bytes += join(" ", hexDigits(b, 2));
        }
        std::string comment = join(hexDigits(l.address, 4), ":", bytes);
        if (l.in.ok()) {
            std::string operand = operandText(l.in, *this);
            comment += join("  ", l.in.op->mnemonic, operand.empty() ? "" : " ", operand);
        }
        field(name, "", "FCB", values, comment);
    }

    // label, operation, operand and commentary in columns 1, 9, 17 and 41;
    // `equName` is the label of an EQU line.
    void field(const std::string& label, const std::string& equName, const std::string& operation,
               const std::string& operand, const std::string& comment) {
        std::string text = label.empty() ? equName : label;
        auto column = [&](size_t at) { text += text.size() < at ? std::string(at - text.size(), ' ') : " "; };
        column(8);
        text += operation;
        if (!operand.empty() || !comment.empty()) {
            column(16);
            text += operand;
        }
        if (!comment.empty()) {
            column(40);
            text += join("; ", comment);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out_ += text + "\n";
    }

    const SymbolNames& names_;
    std::vector<Line> lines_;
    std::vector<Piece> pieces_;
    std::set<uint16_t> lineStart_;
    std::map<uint16_t, std::string> labels_;
    std::string out_;
};

} // namespace

std::string disassemble(const std::vector<ImageSegment>& segments, const SymbolNames& names) {
    return Writer(segments, names).text();
}

std::string traceText(const isa::Instruction& in, const SymbolNames& names) {
    if (!in.ok()) return "";
    const std::string operand = operandText(in, TracePlaces(names));
    std::string text(in.op->mnemonic);
    if (operand.empty()) return text;
    text.resize(std::max<size_t>(text.size() + 1, 8), ' ');
    return text.append(operand);
}

} // namespace v6809::sim
