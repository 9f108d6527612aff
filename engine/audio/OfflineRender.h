// Renders what the mixer's sources would play into memory or a WAV file, as fast as possible:
// for tests, the sound-dump tool and listening without a sound card.
#pragma once

#include "engine/audio/AudioFile.h"
#include "engine/audio/AudioMixer.h"

#include <functional>
#include <string>
#include <vector>

namespace Qiluan::Engine {

// Called before each block with the time (s) at which the block starts; lets a script fire
// sounds and update fades on a fixed frame clock.
using OfflineRenderStep = std::function<void(double blockStartSeconds)>;

// Interleaved stereo, frames = seconds * mixer.OutputRate(), mixed in blocks of blockFrames.
std::vector<float> RenderOffline(AudioMixer& mixer, double seconds, int blockFrames = 1024,
                                 const OfflineRenderStep& beforeBlock = {});

bool RenderOfflineToWav(AudioMixer& mixer, double seconds, const std::string& path, int blockFrames = 1024,
                        const OfflineRenderStep& beforeBlock = {}, std::string* error = nullptr);

} // namespace Qiluan::Engine
