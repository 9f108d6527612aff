/*
 * Turns a file into a clip: reads it whole, chooses a decoder by its first bytes and names the
 * clip after the file. The directory loader builds on this and hands out shared clips; it keeps no
 * cache, so each call reads and decodes again.
 */
#include "engine/audio/AudioFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace Qiluan::Engine {

std::optional<AudioClip> DecodeAudio(std::span<const uint8_t> bytes, std::string name, std::string* error) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        return DecodeOggVorbis(bytes, std::move(name), error);
    }
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        return DecodeWav(bytes, std::move(name), error);
    }
    if (error != nullptr) {
        *error = "unknown audio file format";
    }
    return std::nullopt;
}

std::optional<AudioClip> LoadAudioClipFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error != nullptr) {
            *error = "cannot open " + path;
        }
        return std::nullopt;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    std::string name = path;
    if (const size_t slash = name.find_last_of('/'); slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    // Cuts the extension, so "sfx/click.ogg" becomes "click"; a leading dot is kept, which saves a
    // name like ".ogg" from ending up empty.
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return DecodeAudio(bytes, std::move(name), error);
}

AudioClipLoader MakeDirectoryClipLoader(std::string root) {
    return [root = std::move(root)](const std::string& resourcePath) -> AudioClipHandle {
        // Two dots in a row are refused anywhere in the path, even inside a name such as "a..b".
        if (resourcePath.empty() || resourcePath.find("..") != std::string::npos) {
            return nullptr;
        }
        for (const char* extension : {".ogg", ".wav"}) {
            const std::string path = root + "/" + resourcePath + extension;
            // A file that is absent, does not decode or is not playable moves the search on to the
            // next extension, so a broken .ogg can be covered by a .wav.
            if (auto clip = LoadAudioClipFile(path); clip && IsPlayableClip(*clip)) {
                return ShareClip(std::move(*clip));
            }
        }
        return nullptr;
    };
}

} // namespace Qiluan::Engine
