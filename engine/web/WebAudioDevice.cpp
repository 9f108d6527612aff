// The mixer feeding Web Audio. In a secure context (https, or localhost) an AudioWorklet plays what the
// page's thread mixes once per frame into a short queue; elsewhere (a plain-http address on the local
// network, where browsers offer no worklets) a ScriptProcessor node pulls from the mixer as before.
// Browsers start an AudioContext only from a user gesture, so the context is made at once (its rate is
// the mixer's) and resumed by the page's first tap, click or key.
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
    const audio = {ctx, node: null, kind: "", buffer: 0, start: null, paused: false,
                   written: 0, consumed: 0, ready: false, feed: () => {}};
    Module.qiluanAudio = audio;
    const rate = ctx.sampleRate;
    const mix = (frames) => {
        _QiluanWebAudioRender(mixer, audio.buffer, frames);
        return HEAPF32.subarray(audio.buffer >> 2, (audio.buffer >> 2) + frames * 2);
    };
    if (globalThis.isSecureContext && ctx.audioWorklet && globalThis.AudioWorkletNode) {
        // The worklet plays a queue of interleaved stereo blocks and says how many frames it has played.
        const source = `
            class QiluanQueue extends AudioWorkletProcessor {
                constructor() {
                    super();
                    this.blocks = []; this.offset = 0; this.played = 0; this.calls = 0;
                    this.port.onmessage = (e) => this.blocks.push(e.data);
                }
                process(inputs, outputs) {
                    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
                    for (let i = 0; i < left.length; ++i) {
                        const block = this.blocks[0];
                        if (!block) { left[i] = 0; right[i] = 0; continue; }
                        left[i] = block[this.offset]; right[i] = block[this.offset + 1];
                        this.offset += 2; this.played += 1;
                        if (this.offset >= block.length) { this.blocks.shift(); this.offset = 0; }
                    }
                    if (++this.calls % 4 === 0) this.port.postMessage(this.played);
                    return true;
                }
            }
            registerProcessor("qiluan-queue", QiluanQueue);`;
        const maxFrames = Math.ceil(rate / 4);
        audio.buffer = _malloc(maxFrames * 2 * 4);
        audio.kind = "worklet";
        const url = URL.createObjectURL(new Blob([source], {type: "text/javascript"}));
        ctx.audioWorklet.addModule(url).then(() => {
            URL.revokeObjectURL(url);
            if (Module.qiluanAudio !== audio) return;
            const node = new AudioWorkletNode(ctx, "qiluan-queue", {numberOfInputs: 0, outputChannelCount: [2]});
            node.port.onmessage = (e) => { audio.consumed = e.data; };
            node.connect(ctx.destination);
            audio.node = node;
            audio.ready = true;
        }, (e) => console.log("[Audio] the audio worklet could not start:", String(e)));
        // Once per frame: keep about a tenth of a second queued ahead of what has been played (a
        // suspended context plays nothing, so nothing more is mixed until it runs again).
        const ahead = Math.ceil(rate / 10);
        audio.feed = () => {
            if (!audio.ready || audio.paused || ctx.state !== "running") return;
            const frames = Math.min(maxFrames, ahead - (audio.written - audio.consumed));
            if (frames < 128) return;
            const block = new Float32Array(mix(frames));
            audio.written += frames;
            audio.node.port.postMessage(block, [block.buffer]);
        };
    } else {
        const node = ctx.createScriptProcessor(bufferFrames, 0, 2);
        audio.buffer = _malloc(bufferFrames * 2 * 4);
        audio.kind = "script-processor";
        node.onaudioprocess = (event) => {
            const left = event.outputBuffer.getChannelData(0);
            const right = event.outputBuffer.getChannelData(1);
            const mixed = mix(bufferFrames);
            for (let i = 0; i < bufferFrames; ++i) {
                left[i] = mixed[2 * i];
                right[i] = mixed[2 * i + 1];
            }
            audio.consumed += bufferFrames;
        };
        node.connect(ctx.destination);
        audio.node = node;
    }
    audio.start = () => {
        if (!audio.paused && ctx.state !== "running") ctx.resume();
    };
    for (const type of ["pointerdown", "touchend", "keydown"]) {
        document.addEventListener(type, audio.start, {capture: true});
    }
    return rate | 0;
});

EM_JS(void, QiluanWebAudioFeed, (), {
    if (Module.qiluanAudio) Module.qiluanAudio.feed();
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
    if (audio.node) {
        audio.node.onaudioprocess = null;
        audio.node.disconnect();
    }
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
    void Pump(double) override {
        QiluanWebAudioFeed();
        _mixer.Collect();
    }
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
