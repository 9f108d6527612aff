// Resource lookup by path without extension ("Backdrops/BG_L1_Penglai") under the resources folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Engine {

class Log;
class Texture;

class Resources {
public:
    // Roots are searched in order; DefaultRoots() lists the ones next to the executable, the installed data
    // dir, and the source tree's resources folder of this build.
    Resources(std::vector<std::filesystem::path> roots, const Log& log);
    static std::vector<std::filesystem::path> DefaultRoots();

    // First existing file "<root>/<path><ext>" for the given extensions (each with its dot, "" allowed).
    std::optional<std::filesystem::path> Find(std::string_view path,
                                              const std::vector<std::string>& extensions) const;
    // Text resources: .json, .txt, or no extension. Absent when missing or unreadable.
    std::optional<std::string> LoadText(std::string_view path) const;
    // Picture resources: .webp, .jpg, .jpeg, .png. Null (with one warning) when missing or undecodable.
    std::shared_ptr<Texture> LoadTexture(std::string_view path) const;
    // Audio resources: .ogg, .wav (the audio engine decodes them).
    std::optional<std::filesystem::path> FindAudio(std::string_view path) const;

    static const std::vector<std::string>& PictureExtensions();
    const Log& GetLog() const { return _log; }

    const std::vector<std::filesystem::path>& Roots() const { return _roots; }
    void AddRoot(std::filesystem::path root) { _roots.push_back(std::move(root)); }
    // Counts the times the host put more files under the roots after start-up (the browser fetches its
    // music after the first frame): whoever fell back for a missing file may look again when it changes.
    void NoteFilesAdded() { ++_filesAdded; }
    uint64_t FilesAddedCount() const { return _filesAdded; }

private:
    std::vector<std::filesystem::path> _roots;
    uint64_t _filesAdded = 0;
    const Log& _log;
};

// Reads a whole text file (regular files only, at most MaxTextFileBytes); nullopt with `error` set
// when it cannot be read.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string* error = nullptr);
// Directory of the running executable (empty when unknown).
std::filesystem::path ExecutableDir();

} // namespace Qiluan::Engine
