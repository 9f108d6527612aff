// The silent device, shared by every build (the browser's audio device falls back to it too).
#include "engine/audio/AudioDevice.h"

#include <algorithm>

namespace Qiluan::Engine {

NullAudioDevice::NullAudioDevice(AudioMixer& mixer, int sampleRate, std::string reason)
    : _mixer(mixer), _rate(sampleRate > 0 ? sampleRate : 48000),
      _description("null audio device (" + reason + ")") {
    _mixer.SetOutputRate(_rate);
}

void NullAudioDevice::Pump(double realDeltaSeconds) {
    if (realDeltaSeconds > 0.0 && !_paused) {
        // A long stall (debugger, suspended app) must not leave a huge backlog to chew through.
        _pendingFrames += std::min(realDeltaSeconds, 1.0) * _rate;
    }
    const int frames = static_cast<int>(_pendingFrames);
    _pendingFrames -= frames;
    if (frames > 0) {
        _mixer.Advance(frames);
    }
    _mixer.Collect();
}

} // namespace Qiluan::Engine
