#include "engine/ResourceFile.h"

namespace Qiluan::Engine {

namespace {

void SetError(std::string* error, std::string message) {
    if (error != nullptr) {
        *error = std::move(message);
    }
}

} // namespace

RwopsHandle OpenResourceFile(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // A path the file system knows must be a regular file; one it does not know may still be an APK
    // asset, which only SDL can open.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        SetError(error, file.string() + " is not a regular file");
        return nullptr;
    }
    RwopsHandle rw(SDL_RWFromFile(file.string().c_str(), "rb"));
    if (!rw) {
        SetError(error, "cannot open " + file.string());
        return nullptr;
    }
    return rw;
}

std::optional<std::vector<uint8_t>> ReadResourceBytes(const std::filesystem::path& file, size_t maxBytes,
                                                      std::string* error) {
    RwopsHandle rw = OpenResourceFile(file, error);
    if (!rw) {
        return std::nullopt;
    }
    const Sint64 size = SDL_RWsize(rw.get());
    if (size < 0) {
        SetError(error, file.string() + " has no size (not a regular file)");
        return std::nullopt;
    }
    if (static_cast<uint64_t>(size) > maxBytes) {
        SetError(error, file.string() + " is larger than " + std::to_string(maxBytes) + " bytes");
        return std::nullopt;
    }
    // Read at most the size announced plus one byte: a file that grows while we read is refused
    // rather than followed.
    std::vector<uint8_t> bytes(static_cast<size_t>(size) + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        const size_t n = SDL_RWread(rw.get(), bytes.data() + got, 1, bytes.size() - got);
        if (n == 0) {
            break;
        }
        got += n;
    }
    if (got > static_cast<size_t>(size)) {
        SetError(error, file.string() + " changed size while being read");
        return std::nullopt;
    }
    if (got < static_cast<size_t>(size)) {
        SetError(error, "cannot read " + file.string());
        return std::nullopt;
    }
    bytes.resize(got);
    return bytes;
}

} // namespace Qiluan::Engine
