// The one place the engine reads resource, picture, clip, shader, script and settings files: through
// SDL's RWops, which on Android also opens assets packed inside the APK. Only regular files are read,
// and never more than a caller-given cap, so a directory or /dev/zero in the wrong place is refused.
#pragma once

#include <SDL_rwops.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Qiluan::Engine {

// Caps by kind of file: text (configuration, scripts, settings, shaders), pictures, whole clips.
inline constexpr size_t MaxTextFileBytes = 4u << 20;
inline constexpr size_t MaxPictureFileBytes = 32u << 20;
inline constexpr size_t MaxClipFileBytes = 64u << 20;

struct RwopsCloser {
    void operator()(SDL_RWops* rw) const {
        if (rw != nullptr) {
            SDL_RWclose(rw);
        }
    }
};
using RwopsHandle = std::unique_ptr<SDL_RWops, RwopsCloser>;

// Opens a file for reading if it is a regular file (or, where the file system cannot see it, an asset
// SDL can open). Null with `error` set otherwise.
RwopsHandle OpenResourceFile(const std::filesystem::path& file, std::string* error = nullptr);

// The whole file, at most maxBytes long; nullopt with `error` set when it is missing, not a regular
// file, larger than maxBytes or unreadable.
std::optional<std::vector<uint8_t>> ReadResourceBytes(const std::filesystem::path& file, size_t maxBytes,
                                                      std::string* error = nullptr);

} // namespace Qiluan::Engine
