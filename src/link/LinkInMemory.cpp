#include "link/FixUps.h"
#include "link/Inputs.h"
#include "link/Linker.h"
#include "link/MapFile.h"
#include "link/Placement.h"
#include "link/Symbols.h"

namespace v6809::link {

bool linkInMemory(std::vector<ObjectBytes> inputs, const LinkOptions& options, LinkedImage& image) {
    // The inputs pass the same size limit and checks as the files v6809link reads.
    LinkOptions linkOptions = options;
    linkOptions.inputs.clear();
    for (const ObjectBytes& input : inputs) linkOptions.inputs.push_back(input.path);
    Link link(linkOptions);
    for (const ObjectBytes& input : inputs) addInput(link, input.path, input.bytes);
    if (!link.failed()) scanInputs(link);
    if (!link.failed()) placeSections(link);
    if (!link.failed()) resolveSymbols(link);
    if (!link.failed()) buildImage(link);

    image = LinkedImage{};
    image.errors = std::move(link.errors);
    if (!image.errors.empty()) return false;
    image.bytes = std::move(link.bytes);
    image.placed.assign(link.owner.size(), false);
    for (size_t a = 0; a < link.owner.size(); ++a) image.placed[a] = link.owner[a] != 0;
    image.hasStart = link.hasStart;
    image.start = static_cast<uint16_t>(link.start);
    image.symbols = symbolList(link);
    return true;
}

} // namespace v6809::link
