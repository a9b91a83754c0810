#include "sim/Loaders.h"

#include "link/Linker.h"
#include "object/ObjectReader.h"
#include "platform/Platform.h"
#include "sim/LoadFormats.h"

namespace v6809::sim {

namespace {

struct FormatEntry {
    ImageFormat format;
    const char* name;
};

constexpr FormatEntry kFormatNames[] = {
    // format, name in messages
    {ImageFormat::Unknown, "unknown"},    {ImageFormat::SRecords, "S-records"},
    {ImageFormat::IntelHex, "Intel HEX"}, {ImageFormat::Decb, "DECB binary"},
    {ImageFormat::Object, "object file"}, {ImageFormat::Raw, "raw image"},
};

constexpr bool namesInOrder() {
    for (size_t i = 0; i < std::size(kFormatNames); ++i)
        if (static_cast<size_t>(kFormatNames[i].format) != i) return false;
    return true;
}
static_assert(namesInOrder(), "the format names are indexed by the format");

// What one file loads, or all object files linked together, kept as runs
// until every file is read, so that each costs only what it loads.
struct Piece {
    std::string name;
    bool ready = false;
    std::vector<LoadedImage::Run> runs;
    std::vector<uint8_t> bytes; // of the runs, one after another
    std::optional<uint16_t> start;
    std::vector<link::SymbolAddress> symbols;

    void take(const LoadedImage& image) {
        runs = image.runs();
        for (const LoadedImage::Run& run : runs)
            bytes.insert(bytes.end(), image.bytes.begin() + run.address,
                         image.bytes.begin() + run.address + run.length);
        start = image.start;
        ready = true;
    }
};

bool decode(std::span<const uint8_t> bytes, ImageFormat format, uint16_t rawAddress, LoadedImage& image,
            LoadFault& fault) {
    switch (format) {
    case ImageFormat::SRecords: return decodeSRecords(bytes, image, fault);
    case ImageFormat::IntelHex: return decodeIntelHex(bytes, image, fault);
    case ImageFormat::Decb: return decodeDecb(bytes, image, fault);
    case ImageFormat::Raw: return decodeRaw(bytes, rawAddress, image, fault);
    case ImageFormat::Object:
    case ImageFormat::Unknown: break;
    }
    return false;
}

// "a.obj", "a.obj and b.obj", "a.obj, b.obj and c.obj".
std::string listOfNames(const std::vector<link::ObjectBytes>& objects) {
    std::string text;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i > 0) text += i + 1 == objects.size() ? " and " : ", ";
        text += objects[i].path;
    }
    return text;
}

void linkObjects(std::vector<link::ObjectBytes> objects, const link::LinkOptions& options, Piece& piece,
                 std::vector<std::string>& errors) {
    piece.name = listOfNames(objects);
    link::LinkedImage linked;
    if (!link::linkInMemory(std::move(objects), options, linked)) {
        errors.insert(errors.end(), linked.errors.begin(), linked.errors.end());
        return;
    }
    LoadedImage image;
    for (size_t a = 0; a < linked.placed.size(); ++a) {
        if (!linked.placed[a]) continue;
        image.bytes[a] = linked.bytes[a];
        image.loaded[a] = true;
    }
    if (linked.hasStart) image.start = linked.start;
    piece.take(image);
    piece.symbols = std::move(linked.symbols);
}

// Adds one piece to the image unless it loads an address that is loaded already.
void merge(const Piece& piece, size_t index, std::vector<uint32_t>& owner, const std::vector<Piece>& pieces,
           LoadedImage& image, std::vector<std::string>& errors) {
    for (const LoadedImage::Run& run : piece.runs)
        for (uint32_t a = run.address; a < run.address + run.length; ++a)
            if (image.loaded[a]) {
                errors.push_back(piece.name + ": " + hexAddress(a) + " is loaded already, by " +
                                 pieces[owner[a]].name);
                return;
            }
    const uint8_t* from = piece.bytes.data();
    for (const LoadedImage::Run& run : piece.runs)
        for (uint32_t a = run.address; a < run.address + run.length; ++a) {
            image.bytes[a] = *from++;
            image.loaded[a] = true;
            owner[a] = static_cast<uint32_t>(index);
        }
    if (piece.start && !image.start) {
        image.start = piece.start;
        image.startFile = piece.name;
    }
    image.symbols.insert(image.symbols.end(), piece.symbols.begin(), piece.symbols.end());
}

} // namespace

bool readWholeFile(Platform& platform, const std::string& path, std::vector<uint8_t>& bytes,
                   std::string& error) {
    Platform::Handle h = platform.openRead(path);
    if (h == Platform::kNoFile) {
        error = path + ": cannot be opened";
        return false;
    }
    uint8_t block[8192];
    for (;;) {
        size_t n = platform.read(h, block, sizeof block);
        if (n == 0) break;
        if (bytes.size() + n > kMaxImageFileSize) {
            platform.close(h);
            error = path + ": larger than 16 MiB, the most that is read";
            return false;
        }
        bytes.insert(bytes.end(), block, block + n);
    }
    platform.close(h);
    return true;
}

bool placeBytes(LoadedImage& image, uint32_t address, const uint8_t* data, size_t n, uint32_t& fault) {
    if (address > 0xFFFF || n > 0x10000 - address) {
        fault = address > 0xFFFF ? address : 0x10000;
        return false;
    }
    for (size_t i = 0; i < n; ++i)
        if (image.loaded[address + i]) {
            fault = static_cast<uint32_t>(address + i);
            return false;
        }
    for (size_t i = 0; i < n; ++i) {
        image.bytes[address + i] = data[i];
        image.loaded[address + i] = true;
    }
    return true;
}

const char* formatName(ImageFormat format) { return kFormatNames[static_cast<size_t>(format)].name; }

std::vector<LoadedImage::Run> LoadedImage::runs() const {
    std::vector<Run> out;
    for (uint32_t a = 0; a < 0x10000; ++a) {
        if (!loaded[a]) continue;
        if (!out.empty() && out.back().address + out.back().length == a)
            ++out.back().length;
        else
            out.push_back({static_cast<uint16_t>(a), 1});
    }
    return out;
}

std::optional<uint16_t> LoadedImage::resetVector() const {
    if (!loaded[0xFFFE] || !loaded[0xFFFF]) return std::nullopt;
    return static_cast<uint16_t>(bytes[0xFFFE] << 8 | bytes[0xFFFF]);
}

ImageFormat detectImageFormat(std::span<const uint8_t> bytes) {
    // Bytes 2, 3 and 16 of an object header are constants, so that with the
    // signature five bytes must agree before a file counts as one.
    if (bytes.size() >= objfile::kHeaderSize && bytes[0] == objfile::kSignature && bytes[2] == 0x00 &&
        bytes[3] == 0x04 && bytes[16] == 0x04)
        return ImageFormat::Object;
    if (!bytes.empty() && bytes[0] == 0x00) return ImageFormat::Decb;
    size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    if (i + 1 < bytes.size() && bytes[i] == 'S' && bytes[i + 1] >= '0' && bytes[i + 1] <= '9')
        return ImageFormat::SRecords;
    if (i < bytes.size() && bytes[i] == ':') return ImageFormat::IntelHex;
    return ImageFormat::Unknown;
}

bool loadImages(Platform& platform, const LoadOptions& options, LoadedImage& image,
                std::vector<std::string>& errors) {
    image = LoadedImage{};
    errors.clear();
    std::vector<Piece> pieces;
    std::vector<link::ObjectBytes> objects;
    LoadedImage scratch; // each file is decoded here
    size_t objectPiece = 0;
    for (const ImageInput& input : options.files) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!readWholeFile(platform, input.path, bytes, error)) {
            errors.push_back(error);
            continue;
        }
        if (bytes.empty()) {
            errors.push_back(input.path + ": the file is empty");
            continue;
        }
        const ImageFormat format = input.rawAddress ? ImageFormat::Raw : detectImageFormat(bytes);
        if (format == ImageFormat::Unknown) {
            errors.push_back(input.path +
                             ": neither S-records, Intel HEX, a DECB binary nor an object file (" +
                             options.rawOption + " loads it as a raw image)");
            continue;
        }
        if (format == ImageFormat::Object) {
            if (objects.empty()) {
                objectPiece = pieces.size();
                pieces.emplace_back();
            }
            objects.push_back({input.path, std::move(bytes)});
            continue;
        }
        Piece& piece = pieces.emplace_back();
        piece.name = input.path;
        scratch.loaded.reset();
        scratch.start.reset();
        LoadFault fault;
        if (decode(bytes, format, input.rawAddress.value_or(0), scratch, fault))
            piece.take(scratch);
        else
            errors.push_back(input.path + ": " + formatLoadFault(fault));
    }
    if (!objects.empty()) linkObjects(std::move(objects), options.link, pieces[objectPiece], errors);

    std::vector<uint32_t> owner(0x10000, 0);
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].ready) merge(pieces[i], i, owner, pieces, image, errors);
    return errors.empty();
}

} // namespace v6809::sim
