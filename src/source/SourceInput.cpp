#include "source/SourceInput.h"

#include "core/Assembler.h"
#include "source/LineRead.h"

#include <algorithm>
#include <cstring>

namespace v6809 {

namespace {

// Copies characters of f into the line buffer up to a line end. Returns false
// when the file has no more data; the characters taken so far stay in the buffer.
// Kept out of line: most lines never need it.
[[gnu::noinline]] bool takeCharacters(Assembler& as, SourceFile& f, int& d) {
    LineState& line = as.line;
    // A CR that no longer fits the buffer is kept aside: before the LF it is the
    // line end, anything else after it means the line was too long.
    bool crAside = false;
    for (;;) {
        if (!crAside && d < LineState::kLineSize - 1) {
            // A run of plain characters, while the buffer has room, in one copy:
            // what the steps below would store one by one.
            size_t room = static_cast<size_t>(LineState::kLineSize - 1 - d);
            size_t k = copyToSpecial(f.block.data() + f.next, line.lineBuffer.data() + d,
                                     std::min(room, SourceFile::kBlockSize - f.next));
            d += static_cast<int>(k);
            f.next += k;
        }
        uint8_t c = f.block[f.next] & 0x7F;
        if (c == 0x0A) {
            ++f.next;
            // Both LF and CR LF end a line; only a CR right before the LF is dropped.
            if (!crAside && !as.source.lineCut && d > 0 &&
                line.lineBuffer[static_cast<size_t>(d - 1)] == '\r')
                --d;
            line.lineBuffer[static_cast<size_t>(d)] = '\n';
            return true;
        }
        if (c == 0x1A) {
            size_t n = as.platform.read(f.handle, f.block.data(), SourceFile::kBlockData);
            if (n == 0) return false;
            f.block[n] = 0x1A;
            f.next = 0;
            continue;
        }
        if (crAside) as.source.lineCut = true;
        crAside = false;
        // A line longer than the buffer keeps what fits; the rest is skipped.
        if (d < LineState::kLineSize - 1)
            line.lineBuffer[static_cast<size_t>(d++)] = static_cast<char>(c);
        else if (c == '\r' && !as.source.lineCut)
            crAside = true;
        else
            as.source.lineCut = true;
        ++f.next;
    }
}

bool takeLine(Assembler& as, SourceFile& f, int& d) {
    return (d == 0 && takePlainLine(as, f, d)) || takeCharacters(as, f, d);
}

// Closes the innermost include file; reading goes on in the file around it.
void closeInclude(Assembler& as) {
    SourceStack& src = as.source;
    SourceFile& f = src.fileAt(src.includeDepth);
    as.platform.close(f.handle);
    f.handle = Platform::kNoFile;
    --src.includeDepth;
    src.otherRead = src.includeActive() || src.sourceEnded;
}

// The directory part of a path, with its last "/"; empty for a name alone.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file an INCLUDE name means: as written, then beside the file of the
// line that names it, then in each --include-dir in order (a name starting
// with "/" only as written).
Platform::Handle findIncluded(Assembler& as, const SourceFile& includer, const std::string& name,
                              std::string& path) {
    Platform::Handle h = as.platform.openRead(name);
    path = name;
    if (h == Platform::kNoFile && !name.empty() && name[0] != '/') {
        std::string beside = directoryOf(includer.name);
        if (!beside.empty()) {
            path = beside + name;
            h = as.platform.openRead(path);
        }
        for (size_t i = 0; h == Platform::kNoFile && i < as.settings.includeDirs.size(); ++i) {
            const std::string& dir = as.settings.includeDirs[i];
            path = dir.back() == '/' ? dir + name : dir + "/" + name;
            h = as.platform.openRead(path);
        }
    }
    return h;
}

} // namespace

// A main file's line that takePlainLine does not take. Out of line, like the
// next one, so that the read of a usual line needs no stack frame.
bool readOtherMainLine(Assembler& as) {
    SourceStack& src = as.source;
    int d = 0;
    if (takeCharacters(as, src.main, d)) {
        ++src.main.line;
        return true;
    }
    // Characters after the main file's last line end are not a line.
    src.sourceEnded = src.otherRead = true;
    return false;
}

// A line of the innermost include file, or the end of the source.
bool readOtherLine(Assembler& as) {
    SourceStack& src = as.source;
    int d = 0;
    if (src.includeActive()) {
        src.lineDepth = src.includeDepth;
        SourceFile& f = src.fileAt(src.includeDepth);
        ++f.line;
        if (src.endSeen) {
            // END ends only the file it stands in.
            as.line.lineBuffer[0] = '\n';
            src.endSeen = false;
            closeInclude(as);
            return true;
        }
        if (!takeLine(as, f, d)) {
            // The include file's last line, or an empty one behind its last line end.
            as.line.lineBuffer[static_cast<size_t>(d)] = '\n';
            closeInclude(as);
        }
        return true;
    }
    src.lineDepth = 0;
    if (src.sourceEnded) return false;
    src.sourceEnded = src.otherRead = true; // END was assembled
    src.endSeen = false;
    return false;
}

uint32_t SourceStack::fileNumber(const std::string& name) {
    auto [at, added] = fileNumbers.try_emplace(name, static_cast<uint32_t>(fileNames.size()));
    if (added) fileNames.push_back(name);
    return at->second;
}

void SourceStack::startPass(Assembler& as) {
    while (includeActive()) closeInclude(as);
    main.rewind();
    endSeen = false;
    sourceEnded = false;
    otherRead = false;
    lineCut = false;
    main.line = 0;
    main.nameId = fileNumber(main.name); // the first name: number 0
    lineDepth = 0;
}

Platform::Handle openIncludedFile(Assembler& as, const std::string& name, std::string& path) {
    Platform::Handle h = findIncluded(as, as.source.lineFile(), name, path);
    if (h != Platform::kNoFile) as.source.fileNumber(path);
    return h;
}

IncludeOpen openInclude(Assembler& as, const std::string& name) {
    SourceStack& src = as.source;
    // The file the INCLUDE line came from (for a macro expansion, the call
    // line's); when that line was its last, the file is closed already and
    // the place the new file takes was its own.
    const SourceFile& includer = src.lineFile();
    int depth = src.includeDepth + 1;
    if (depth > SourceStack::kMaxIncludeDepth) return IncludeOpen::TooDeep;

    std::string path;
    Platform::Handle h = findIncluded(as, includer, name, path);
    if (h == Platform::kNoFile) return IncludeOpen::NotFound;

    std::string identity = as.platform.fileIdentity(path);
    bool open = identity == src.main.identity || identity == includer.identity;
    for (int d = 1; d <= src.includeDepth && !open; ++d) open = src.fileAt(d).identity == identity;
    if (open) {
        as.platform.close(h);
        return IncludeOpen::AlreadyOpen;
    }

    if (src.includes.size() < static_cast<size_t>(depth))
        src.includes.push_back(std::make_unique<SourceFile>());
    src.includeDepth = depth;
    SourceFile& f = src.fileAt(depth);
    f.handle = h;
    f.rewind();
    f.name = path;
    f.line = 0;
    f.identity = std::move(identity);
    src.otherRead = true;
    f.nameId = src.fileNumber(path);
    return IncludeOpen::Opened;
}

} // namespace v6809
