// v6809dump: prints an object file of the assembler as text.
#include "object/ObjectReader.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: v6809dump FILE.obj\n";
        return 1;
    }
    const std::string path = argv[1];
    std::ifstream stream(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    char block[8192];
    while (stream.read(block, sizeof block) || stream.gcount() > 0)
        bytes.insert(bytes.end(), block, block + stream.gcount());
    if (!stream.eof() || stream.bad()) {
        std::cerr << "v6809dump: " << path << ": cannot be read\n";
        return 1;
    }

    v6809::objfile::ObjectFile file;
    v6809::objfile::ReadError error;
    if (!v6809::objfile::readObjectFile(bytes, file, error)) {
        std::cerr << "v6809dump: " << path << ": " << v6809::objfile::formatReadError(error) << "\n";
        return 1;
    }
    std::cout << v6809::objfile::dumpObjectFile(file);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "v6809dump: the text could not be written\n";
        return 1;
    }
    return 0;
}
