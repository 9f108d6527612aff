#include "engine/audio/AudioFile.h"

#include "engine/BakedFiles.h"
#include "engine/ResourceFile.h"

#include <cstring>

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

namespace {

std::string ClipNameOf(const std::string& path) {
    std::string name = path;
    if (const size_t slash = name.find_last_of('/'); slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return name;
}

} // namespace

std::optional<AudioClip> LoadAudioClipFile(const std::string& path, std::string* error) {
    const auto bytes = ReadResourceBytes(path, MaxClipFileBytes, error);
    if (!bytes) {
        return std::nullopt;
    }
    return DecodeAudio(*bytes, ClipNameOf(path), error);
}

AudioClipHandle OpenStreamedMusic(const std::string& path, std::string* error) {
    // A baked track cut short still decodes, as a fragment the stream would loop: its manifest tells.
    if (std::string damage = CheckBakedFile(path, MaxClipFileBytes); !damage.empty()) {
        if (error != nullptr) {
            *error = std::move(damage);
        }
        return nullptr;
    }
    auto decoder = OpenOggVorbisDecoder(path, error);
    if (!decoder) {
        return nullptr;
    }
    if (decoder->TotalFrames() <= 0 || decoder->TotalFrames() > INT32_MAX) {
        if (error != nullptr) {
            *error = "OGG Vorbis stream of unknown or unusable length";
        }
        return nullptr;
    }
    AudioClip clip;
    clip.Name = ClipNameOf(path);
    clip.Channels = decoder->Channels();
    clip.SampleRate = decoder->SampleRate();
    clip.FrameCount = static_cast<int32_t>(decoder->TotalFrames());
    clip.Streamed = true;
    clip.Stream = std::make_shared<AudioStream>(std::move(decoder), true);
    // The constructor decoded the first ring: a stream that yields nothing from its start is damaged.
    if (clip.Stream->Finished()) {
        if (error != nullptr) {
            *error = "OGG Vorbis stream yields no samples";
        }
        return nullptr;
    }
    return ShareClip(std::move(clip));
}

AudioClipLoader MakeDirectoryClipLoader(std::string root) {
    return [root = std::move(root)](const std::string& resourcePath) -> AudioClipHandle {
        if (resourcePath.empty() || resourcePath.find("..") != std::string::npos) {
            return nullptr;
        }
        if (auto streamed = OpenStreamedMusic(root + "/" + resourcePath + ".ogg")) {
            return streamed;
        }
        if (auto clip = LoadAudioClipFile(root + "/" + resourcePath + ".wav");
            clip && IsPlayableClip(*clip)) {
            return ShareClip(std::move(*clip));
        }
        return nullptr;
    };
}

} // namespace Qiluan::Engine
