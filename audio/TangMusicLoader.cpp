#include "audio/TangMusicLoader.h"

#include "engine/Resources.h"

namespace Qiluan::Audio {

Engine::AudioClipLoader MakeMusicLoader(const Engine::Resources& resources) {
    return [&resources](const std::string& resourcePath) -> Engine::AudioClipHandle {
        const std::optional<std::filesystem::path> file = resources.FindAudio(resourcePath);
        if (!file) {
            return nullptr;
        }
        // Decoded whole: tracks are loaded once per chapter change, and a clip in memory lets the
        // callback mix without touching the disk.
        std::optional<Engine::AudioClip> clip = Engine::LoadAudioClipFile(file->string());
        if (!clip || !Engine::IsPlayableClip(*clip)) {
            return nullptr;
        }
        return Engine::ShareClip(std::move(*clip));
    };
}

} // namespace Qiluan::Audio
