#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include <algorithm>

namespace Qiluan::Engine {

namespace {

// RAII owner of the SDL audio subsystem reference and one opened device.
class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice(AudioMixer& mixer, SDL_AudioDeviceID id, int rate, std::string description)
        : _mixer(mixer), _id(id), _rate(rate), _description(std::move(description)) {}
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;
    ~SdlAudioDevice() override {
        if (_stoppedForExit) {
            return;
        }
        SDL_CloseAudioDevice(_id); // waits for a running callback to return, then for the drain
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void StopForExit() override {
        // Pausing takes the device lock, so a callback under way finishes first and none starts again.
        SDL_PauseAudioDevice(_id, 1);
        _stoppedForExit = true;
    }
    bool IsNull() const override { return false; }
    int SampleRate() const override { return _rate; }
    const std::string& Description() const override { return _description; }
    void Pump(double) override { _mixer.Collect(); }
    void SetPaused(bool paused) override {
        SDL_PauseAudioDevice(_id, paused ? 1 : 0);
        _paused = paused;
    }
    bool Paused() const override { return _paused; }

private:
    bool _paused = false;
    AudioMixer& _mixer;
    SDL_AudioDeviceID _id;
    int _rate;
    std::string _description;
    bool _stoppedForExit = false;
};

void SDLCALL MixCallback(void* userdata, Uint8* stream, int length) {
    auto* mixer = static_cast<AudioMixer*>(userdata);
    // The length is in bytes and a stereo float frame takes 8, so 8192 bytes are 1024 frames.
    const int frames = length / static_cast<int>(2 * sizeof(float));
    mixer->Render(reinterpret_cast<float*>(stream), frames);
}

} // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice(AudioMixer& mixer, const AudioDeviceOptions& options) {
    const int rate = options.PreferredRate > 0 ? options.PreferredRate : 48000;
    if (options.ForceNull) {
        return std::make_unique<NullAudioDevice>(mixer, rate, "requested");
    }
    // SDL's audio brings its event loop, whose SIGTERM handler would only post an event that a headless run
    // never reads: the app handles those signals itself (engine/QuitSignals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return std::make_unique<NullAudioDevice>(mixer, rate,
                                                 std::string("no audio driver: ") + SDL_GetError());
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(std::clamp(options.BufferFrames, 64, 8192));
    want.callback = MixCallback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // Only the rate may differ; SDL converts format and channel count for us.
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        std::string reason = std::string("no output device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_unique<NullAudioDevice>(mixer, rate, reason);
    }
    mixer.SetOutputRate(have.freq);
    const char* driver = SDL_GetCurrentAudioDriver();
    auto device =
        std::make_unique<SdlAudioDevice>(mixer, id, have.freq,
                                         std::string("SDL audio (") + (driver != nullptr ? driver : "?") +
                                             ", " + std::to_string(have.freq) + " Hz)");
    SDL_PauseAudioDevice(id, 0);
    return device;
}

} // namespace Qiluan::Engine
