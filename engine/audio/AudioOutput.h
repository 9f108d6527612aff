// The game's audio output in one owner: the mixer and the device that drains it, destroyed in
// the right order (device first). The app pumps it once per frame (App::SetAudio) with the real frame time.
#pragma once

#include "engine/FrameParts.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"

#include <memory>

namespace Qiluan::Engine {

class AudioOutput : public FrameAudio {
public:
    // Never fails: without a usable sound card the device is the silent null device.
    explicit AudioOutput(const AudioDeviceOptions& options = {})
        : _mixer(options.PreferredRate), _device(OpenAudioDevice(_mixer, options)) {}
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    ~AudioOutput() override { _device.reset(); }

    AudioMixer& Mixer() { return _mixer; }
    AudioDevice& Device() { return *_device; }
    void Pump(double realDeltaSeconds) override { _device->Pump(realDeltaSeconds); }
    void SetPaused(bool paused) override { _device->SetPaused(paused); }

private:
    AudioMixer _mixer;
    std::unique_ptr<AudioDevice> _device;
};

} // namespace Qiluan::Engine
