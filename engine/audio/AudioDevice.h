// Output devices for the mixer: SDL2's audio callback, or a silent null device used when no
// sound card can be opened (or when asked), so the game runs the same either way.
#pragma once

#include "engine/audio/AudioMixer.h"

#include <memory>
#include <string>

namespace Qiluan::Engine {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // True for the silent device: nothing reaches a speaker, voices still advance in real time.
    virtual bool IsNull() const = 0;
    virtual int SampleRate() const = 0;
    virtual const std::string& Description() const = 0;
    // Once per frame on the main thread with the real elapsed time.
    virtual void Pump(double realDeltaSeconds) = 0;
    // While paused nothing is pulled from the mixer: voices keep their place until the app comes back.
    virtual void SetPaused(bool paused) = 0;
    virtual bool Paused() const = 0;
    // The process is about to end: silence the device at once (no callback runs once this returns, so the
    // mixer may go) and leave closing it to the end of the process. SDL 2 closes a device only after
    // sleeping two buffers for the sound to drain (about 60 ms of a 70 ms quit), which quitting does not
    // need. Destroying the device afterwards releases nothing.
    virtual void StopForExit() {}
};

struct AudioDeviceOptions {
    bool ForceNull = false;
    int PreferredRate = 48000; // the device may give another rate; the mixer follows it
    int BufferFrames = 1024;
};

// Mixes nothing; advances the mixer by the real time given to Pump so "is playing" and
// one-shot lifetimes behave as with a card.
class NullAudioDevice final : public AudioDevice {
public:
    NullAudioDevice(AudioMixer& mixer, int sampleRate, std::string reason);
    bool IsNull() const override { return true; }
    int SampleRate() const override { return _rate; }
    const std::string& Description() const override { return _description; }
    void Pump(double realDeltaSeconds) override;
    void SetPaused(bool paused) override { _paused = paused; }
    bool Paused() const override { return _paused; }

private:
    AudioMixer& _mixer;
    int _rate;
    bool _paused = false;
    double _pendingFrames = 0.0;
    std::string _description;
};

// Opens the default SDL output (float stereo on the callback). Falls back to a NullAudioDevice
// when the audio subsystem or the device cannot be opened; never fails. The mixer must outlive
// the returned device, and the device must be destroyed before the mixer.
std::unique_ptr<AudioDevice> OpenAudioDevice(AudioMixer& mixer, const AudioDeviceOptions& options = {});

} // namespace Qiluan::Engine
