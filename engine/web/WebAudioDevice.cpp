// The mixer feeding Web Audio: a ScriptProcessor node pulls stereo frames from AudioMixer::Render on the
// page's thread. Browsers start an AudioContext only from a user gesture, so the context is made at once
// (its rate is the mixer's) and resumed by the page's first tap, click or key.
#include "engine/audio/AudioDevice.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>

extern "C" {
// Called by the page's audio node: fills `out` with `frames` interleaved stereo floats.
EMSCRIPTEN_KEEPALIVE void QiluanWebAudioRender(void* mixer, float* out, int frames) {
    static_cast<Qiluan::Engine::AudioMixer*>(mixer)->Render(out, frames);
}
}

// clang-format off
EM_JS(int, QiluanWebAudioOpen, (void* mixer, int bufferFrames), {
    const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context) return 0;
    let ctx;
    try { ctx = new Context(); } catch (e) { return 0; }
    const node = ctx.createScriptProcessor(bufferFrames, 0, 2);
    const bytes = bufferFrames * 2 * 4;
    const buffer = _malloc(bytes);
    node.onaudioprocess = (event) => {
        const left = event.outputBuffer.getChannelData(0);
        const right = event.outputBuffer.getChannelData(1);
        _QiluanWebAudioRender(mixer, buffer, bufferFrames);
        const mixed = HEAPF32.subarray(buffer >> 2, (buffer >> 2) + bufferFrames * 2);
        for (let i = 0; i < bufferFrames; ++i) {
            left[i] = mixed[2 * i];
            right[i] = mixed[2 * i + 1];
        }
    };
    node.connect(ctx.destination);
    const start = () => {
        const audio = Module.qiluanAudio;
        if (audio && !audio.paused && ctx.state !== "running") ctx.resume();
    };
    for (const type of ["pointerdown", "touchend", "keydown"]) {
        document.addEventListener(type, start, {capture: true});
    }
    Module.qiluanAudio = {ctx, node, buffer, start, paused: false};
    return ctx.sampleRate | 0;
});

// A suspended context pulls nothing from the mixer: voices keep their place until it resumes. Resuming
// before the first tap is refused by the browser and harmless; the tap resumes it then.
EM_JS(void, QiluanWebAudioSetPaused, (int paused), {
    const audio = Module.qiluanAudio;
    if (!audio) return;
    audio.paused = !!paused;
    if (paused) audio.ctx.suspend();
    else audio.ctx.resume();
});

EM_JS(void, QiluanWebAudioClose, (), {
    const audio = Module.qiluanAudio;
    if (!audio) return;
    for (const type of ["pointerdown", "touchend", "keydown"]) {
        document.removeEventListener(type, audio.start, {capture: true});
    }
    audio.node.onaudioprocess = null;
    audio.node.disconnect();
    audio.ctx.close();
    _free(audio.buffer);
    delete Module.qiluanAudio;
});
// clang-format on

namespace Qiluan::Engine {

namespace {

class WebAudioDevice final : public AudioDevice {
public:
    WebAudioDevice(AudioMixer& mixer, int rate) : _mixer(mixer), _rate(rate) {
        _description = "Web Audio at " + std::to_string(rate) + " Hz";
    }
    WebAudioDevice(const WebAudioDevice&) = delete;
    WebAudioDevice& operator=(const WebAudioDevice&) = delete;
    ~WebAudioDevice() override { QiluanWebAudioClose(); }
    bool IsNull() const override { return false; }
    int SampleRate() const override { return _rate; }
    const std::string& Description() const override { return _description; }
    void Pump(double) override { _mixer.Collect(); }
    void SetPaused(bool paused) override {
        QiluanWebAudioSetPaused(paused ? 1 : 0);
        _paused = paused;
    }
    bool Paused() const override { return _paused; }

private:
    bool _paused = false;
    AudioMixer& _mixer;
    int _rate;
    std::string _description;
};

} // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice(AudioMixer& mixer, const AudioDeviceOptions& options) {
    if (options.ForceNull) {
        return std::make_unique<NullAudioDevice>(mixer, options.PreferredRate, "asked for");
    }
    // The mixer's rate must be set before the node's first pull.
    const int probeFrames = options.BufferFrames >= 4096 ? 4096 : options.BufferFrames >= 2048 ? 2048 : 1024;
    const int rate = QiluanWebAudioOpen(&mixer, probeFrames);
    if (rate <= 0) {
        return std::make_unique<NullAudioDevice>(mixer, options.PreferredRate,
                                                 "no Web Audio in this browser");
    }
    mixer.SetOutputRate(rate);
    return std::make_unique<WebAudioDevice>(mixer, rate);
}

} // namespace Qiluan::Engine
