#include "platform/MemoryPlatform.h"

#include <algorithm>

namespace v6809 {

MemoryPlatform::MemoryPlatform() {
    clock.year = 2026;
    clock.month = 12;
    clock.day = 22;
    clock.hour = 9;
    clock.minute = 5;
    clock.weekday = 2;
}

Platform::Handle MemoryPlatform::newHandle(const std::string& path) {
    handles_.push_back(OpenFile{path, 0, true});
    return static_cast<Handle>(handles_.size() - 1);
}

MemoryPlatform::OpenFile* MemoryPlatform::find(Handle h) {
    if (h < 0 || static_cast<size_t>(h) >= handles_.size() || !handles_[h].open) return nullptr;
    if (files.count(handles_[h].path) == 0) return nullptr;
    return &handles_[h];
}

Platform::Handle MemoryPlatform::openRead(const std::string& path) {
    if (files.count(path) == 0) return kNoFile;
    return newHandle(path);
}

Platform::Handle MemoryPlatform::create(const std::string& path) {
    if (path.empty() || std::find(readOnlyPaths.begin(), readOnlyPaths.end(), path) != readOnlyPaths.end())
        return kNoFile;
    files[path].clear();
    return newHandle(path);
}

size_t MemoryPlatform::read(Handle h, uint8_t* buffer, size_t n) {
    OpenFile* f = find(h);
    if (f == nullptr) return 0;
    const std::vector<uint8_t>& data = files[f->path];
    if (f->pos >= data.size()) return 0;
    size_t count = std::min<size_t>(n, data.size() - f->pos);
    std::copy_n(data.begin() + static_cast<long>(f->pos), count, buffer);
    f->pos += count;
    return count;
}

size_t MemoryPlatform::write(Handle h, const uint8_t* data, size_t n) {
    OpenFile* f = find(h);
    if (f == nullptr) return 0;
    size_t count = n;
    auto budget = writeBudget.find(f->path);
    if (budget != writeBudget.end()) {
        count = std::min(count, budget->second);
        budget->second -= count;
    }
    std::vector<uint8_t>& file = files[f->path];
    if (file.size() < f->pos + count) file.resize(f->pos + count);
    std::copy_n(data, count, file.begin() + static_cast<long>(f->pos));
    f->pos += count;
    return count;
}

bool MemoryPlatform::seek(Handle h, uint64_t offset) {
    OpenFile* f = find(h);
    if (f == nullptr) return false;
    f->pos = offset;
    return true;
}

uint64_t MemoryPlatform::position(Handle h) {
    OpenFile* f = find(h);
    return f == nullptr ? 0 : f->pos;
}

void MemoryPlatform::close(Handle h) {
    if (h >= 0 && static_cast<size_t>(h) < handles_.size()) handles_[h].open = false;
}

bool MemoryPlatform::remove(const std::string& path) { return files.erase(path) != 0; }

bool MemoryPlatform::readLine(std::string& line) {
    line.clear();
    if (input.empty()) return false;
    size_t end = input.find('\n');
    if (end == std::string::npos) {
        line = input;
        input.clear();
    } else {
        line = input.substr(0, end);
        input.erase(0, end + 1);
    }
    return true;
}

int MemoryPlatform::readInputByte(bool) {
    if (input.empty()) return kEndOfInput;
    const auto b = static_cast<uint8_t>(input.front());
    input.erase(0, 1);
    return b;
}

size_t MemoryPlatform::readInput(uint8_t* buffer, size_t n) {
    const size_t count = std::min(n, input.size());
    std::copy_n(input.begin(), count, buffer);
    input.erase(0, count);
    return count;
}

int MemoryPlatform::readKey() {
    if (keys.empty()) return -1;
    int k = keys.front();
    keys.pop_front();
    return k;
}

std::string MemoryPlatform::text(const std::string& path) const {
    auto it = files.find(path);
    if (it == files.end()) return {};
    return std::string(it->second.begin(), it->second.end());
}

} // namespace v6809
