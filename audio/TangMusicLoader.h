// Music resources for TangAudioEngine: resolves "Audio/BGM_…" through the host's resource folders
// and streams the track from its file; a missing or undecodable file gives an empty handle (the drone
// plays) and one warning.
#pragma once

#include "engine/audio/AudioFile.h"

namespace Qiluan::Engine {
class Resources;
}

namespace Qiluan::Audio {

// The resources object must outlive the returned loader.
Engine::AudioClipLoader MakeMusicLoader(const Engine::Resources& resources);

} // namespace Qiluan::Audio
