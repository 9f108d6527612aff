#include "audio/TangMusicLoader.h"

#include "engine/Log.h"
#include "engine/Resources.h"

namespace Qiluan::Audio {

Engine::AudioClipLoader MakeMusicLoader(const Engine::Resources& resources) {
    return [&resources](const std::string& resourcePath) -> Engine::AudioClipHandle {
        const std::optional<std::filesystem::path> file = resources.FindAudio(resourcePath);
        if (!file) {
            return nullptr;
        }
        // OGG tracks stream from their file a block at a time, so memory stays flat however long the
        // track; a WAV (a test or a placeholder) is decoded whole.
        std::string error;
        Engine::AudioClipHandle clip;
        if (file->extension() == ".ogg") {
            clip = Engine::OpenStreamedMusic(file->string(), &error);
        } else if (auto decoded = Engine::LoadAudioClipFile(file->string(), &error)) {
            if (Engine::IsPlayableClip(*decoded)) {
                clip = Engine::ShareClip(std::move(*decoded));
            } else {
                error = "unplayable clip";
            }
        }
        if (!clip) {
            resources.GetLog().Warning("[Audio] cannot play music " + file->string() + " (" + error +
                                       "); playing the drone instead");
        }
        return clip;
    };
}

} // namespace Qiluan::Audio
