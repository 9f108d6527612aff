#include "engine/Resources.h"

#include "engine/Log.h"
#include "engine/ResourceFile.h"
#include "engine/Texture.h"

#include <unistd.h>

#ifndef QILUAN_RESOURCE_DIR
#define QILUAN_RESOURCE_DIR ""
#endif

namespace Qiluan::Engine {

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string* error) {
    auto bytes = ReadResourceBytes(file, MaxTextFileBytes, error);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    // This link is specific to Linux. The error_code overload turns a failed read into an empty
    // path instead of an exception.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

Resources::Resources(std::vector<std::filesystem::path> roots, const Log& log)
    : _roots(std::move(roots)), _log(log) {
    // Without any resources folder the game still runs (painted sky, drone, built-in fallbacks) but
    // looks broken; say why once instead of leaving a dark frame unexplained.
    std::error_code ec;
    bool anyFolder = false;
    for (const auto& root : _roots) {
        anyFolder = anyFolder || std::filesystem::is_directory(root, ec);
    }
    if (!anyFolder) {
        std::string looked;
        for (const auto& root : _roots) {
            looked += (looked.empty() ? "" : ", ") + root.string();
        }
        _log.Warning(
            "[Engine] no resources folder found (looked in: " + (looked.empty() ? "nothing" : looked) +
            "); shaders, pictures and music fall back to built-in defaults");
    }
}

std::vector<std::filesystem::path> Resources::DefaultRoots() {
    std::vector<std::filesystem::path> roots;
    const auto exe = ExecutableDir();
    if (!exe.empty()) {
        roots.push_back(exe / "resources");
        // Goes up one level from the executable's directory: /opt/app/bin leads to
        // /opt/app/share/qiluan/resources.
        roots.push_back(exe.parent_path() / "share" / "qiluan" / "resources");
    }
    roots.emplace_back("/usr/share/qiluan/resources");
    // An empty root would make lookups relative to the working directory, so it is not added.
    if (std::string_view(QILUAN_RESOURCE_DIR).size() > 0) {
        roots.emplace_back(QILUAN_RESOURCE_DIR);
    }
    return roots;
}

std::optional<std::filesystem::path> Resources::Find(std::string_view path,
                                                     const std::vector<std::string>& extensions) const {
    // Resource paths are relative and never climb out of their root.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos) {
        return std::nullopt;
    }
    std::error_code ec;
    for (const auto& root : _roots) {
        for (const auto& ext : extensions) {
            std::filesystem::path candidate = root / (std::string(path) + ext);
            if (std::filesystem::is_regular_file(candidate, ec)) {
                return candidate;
            }
#ifdef __ANDROID__
            // APK assets are invisible to the file system; SDL's RWops opens them.
            if (!std::filesystem::exists(candidate, ec) && OpenResourceFile(candidate)) {
                return candidate;
            }
#endif
        }
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
    const auto file = Find(path, {".json", ".txt", ""});
    if (!file) {
        return std::nullopt;
    }
    // There but unusable (far too large, unreadable) is not the same as absent: whoever falls back should
    // not do so unexplained.
    std::string error;
    std::optional<std::string> text = ReadTextFile(*file, &error);
    if (!text) {
        _log.Warning("[Engine] cannot read " + file->string() + " (" + error + "); using the fallback");
    }
    return text;
}

std::shared_ptr<Texture> Resources::LoadTexture(std::string_view path) const {
    const auto file = Find(path, PictureExtensions());
    if (!file) {
        return nullptr;
    }
    std::string error;
    auto texture = Texture::FromFile(*file, &error);
    if (!texture) {
        _log.Warning("[Engine] cannot use picture " + file->string() + " (" + error +
                     "); using the fallback");
        return nullptr;
    }
    texture->Name = std::string(path);
    return texture;
}

const std::vector<std::string>& Resources::PictureExtensions() {
    static const std::vector<std::string> extensions{".webp", ".jpg", ".jpeg", ".png"};
    return extensions;
}

std::optional<std::filesystem::path> Resources::FindAudio(std::string_view path) const {
    return Find(path, {".ogg", ".wav"});
}

} // namespace Qiluan::Engine
