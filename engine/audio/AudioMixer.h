// Software mixer behind every sound of the game: non-positional sources (volume, mute, loop,
// one main clip plus overlapping one-shots) mixed to float stereo at the device rate.
// The main thread drives AudioSource handles; the audio thread calls Render. They share only
// atomics and two lock-free rings, so the callback never waits, locks or frees memory.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLimiter.h"
#include "engine/audio/SpscRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Qiluan::Engine {

class AudioMixer;

// Main-thread handle of one mixer source. Move-only; releasing it stops its sounds.
// The mixer must outlive every source created from it.
class AudioSource {
public:
    AudioSource() = default;
    AudioSource(AudioSource&& other) noexcept;
    AudioSource& operator=(AudioSource&& other) noexcept;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;
    ~AudioSource();

    bool IsValid() const { return _mixer != nullptr; }

    // The clip Play starts; changing it does not affect what is already sounding.
    void SetClip(AudioClipHandle clip) { _clip = std::move(clip); }
    const AudioClipHandle& Clip() const { return _clip; }

    // Volume in [0, 1] scales the main clip and the one-shots of this source; changes are
    // smoothed over one mix buffer so per-frame fades do not crackle.
    void SetVolume(float volume);
    float Volume() const { return _volume; }
    // A muted source keeps playing silently: unmuting resumes it where it has got to.
    void SetMute(bool muted);
    bool IsMuted() const { return _muted; }
    void SetLoop(bool loop);
    bool IsLooping() const { return _loop; }

    // Starts the clip from its beginning, replacing the main clip that was sounding.
    void Play();
    // Stops the main clip and every one-shot of this source.
    void Stop();
    // Whether the main clip is sounding (one-shots are not counted). Looping clips play until stopped.
    bool IsPlaying() const;

    // Plays a clip once on this source at volumeScale, overlapping whatever already sounds.
    void PlayOneShot(const AudioClipHandle& clip, float volumeScale = 1.0f);
    uint64_t OneShotCount() const { return _oneShotCount; }
    // The clip of the latest one-shot while anyone still holds it (the source does not keep it alive).
    AudioClipHandle LastOneShotClip() const { return _lastOneShotClip.lock(); }
    float LastOneShotVolume() const { return _lastOneShotVolume; }

private:
    friend class AudioMixer;
    AudioSource(AudioMixer* mixer, int slot) : _mixer(mixer), _slot(slot) {}
    void Release();

    AudioMixer* _mixer = nullptr;
    int _slot = -1;
    AudioClipHandle _clip;
    float _volume = 1.0f;
    bool _muted = false;
    bool _loop = false;
    bool _playing = false;
    uint32_t _playGeneration = 0;
    uint64_t _oneShotCount = 0;
    std::weak_ptr<const AudioClip> _lastOneShotClip;
    float _lastOneShotVolume = 0.0f;
};

class AudioMixer {
public:
    static constexpr int MaxSources = 32;
    static constexpr int MaxVoices = 64;
    // Length of the fade applied when a sounding clip is stopped or replaced (no click).
    static constexpr int DeclickFrames = 128;
    // Clips that end while still sounding (a reverb tail cut at the clip's end) are faded over
    // their last frames so the end does not tick. Clips shorter than this many frames are played
    // untouched (no sound of the game is).
    static constexpr int TailFadeFrames = 64;
    static constexpr int TailFadeMinimumFrames = 1024;

    explicit AudioMixer(int outputRate = 48000);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;
    ~AudioMixer();

    // ---- main thread ----
    // Returns an invalid source when all MaxSources are in use.
    AudioSource CreateSource();
    void SetMasterVolume(float volume);
    float MasterVolume() const { return _masterVolume.load(std::memory_order_relaxed); }
    // Frees clips the audio thread has finished with, forwards commands that did not fit the ring
    // earlier and refills the rings of streamed clips. Called by every source operation; devices call
    // it once per frame.
    void Collect();

    // ---- audio thread (or the thread doing an offline render) ----
    // Mixes frames of interleaved stereo into out (overwritten). Never allocates or locks.
    void Render(float* interleavedStereo, int frames);
    // Advances every voice by frames without producing output (the silent device).
    void Advance(int frames);

    // The rate Render produces; clips of other rates are resampled (linear interpolation).
    void SetOutputRate(int rate);
    int OutputRate() const { return _outputRate.load(std::memory_order_relaxed); }

    // Figures for tests and tools.
    uint64_t RenderedFrames() const { return _renderedFrames.load(std::memory_order_relaxed); }
    int ActiveVoices() const { return _activeVoices.load(std::memory_order_relaxed); }
    uint64_t DroppedVoices() const { return _droppedVoices.load(std::memory_order_relaxed); }
    // Gain the master limiter applied at the end of the last buffer (1 when it did nothing).
    float LimiterGain() const { return _limiterGain.load(std::memory_order_relaxed); }

private:
    friend class AudioSource;

    enum class Op : uint8_t { None, PlayMain, PlayOneShot, Stop };

    struct Command {
        Op Kind = Op::None;
        uint16_t Slot = 0;
        uint32_t Generation = 0;
        float Scale = 1.0f;
        AudioClipHandle Clip;
    };

    // Per-source parameters written by the main thread and read once per buffer by the mixer.
    struct SharedSource {
        std::atomic<float> Volume{1.0f};
        std::atomic<bool> Muted{false};
        std::atomic<bool> Loop{false};
        std::atomic<uint32_t> EndedGeneration{0};
    };

    struct Voice {
        bool Active = false;
        bool IsMain = false;
        uint16_t Slot = 0;
        uint32_t Generation = 0;
        float Scale = 1.0f;
        float LastGain = 0.0f;
        int ReleaseLeft = -1; // > 0 while fading out after a stop; -1 when not releasing
        double Position = 0.0;
        AudioClipHandle Clip;
        // Streamed clips: the two stream frames the output position lies between.
        bool StreamPrimed = false;
        std::array<float, 2> StreamPrev{};
        std::array<float, 2> StreamNext{};
    };

    void Submit(Command command);
    void FreeSlot(int slot);
    void Process(float* out, int frames);
    void DrainCommands();
    void StartVoice(Command& command);
    void ReleaseVoices(uint16_t slot, bool mainOnly);
    void FinishVoice(Voice& voice);
    void ReturnClip(AudioClipHandle& clip);
    // The gain a voice moves to over this buffer.
    static float TargetGain(const Voice& voice, const SharedSource& shared);
    // The declick fade for a voice's next frame (1 unless it is releasing); false once the release ran out.
    static bool NextEnvelope(Voice& voice, float& envelope);
    void MixVoice(Voice& voice, float* out, int frames, int outputRate);
    void MixStreamVoice(Voice& voice, float* out, int frames, int outputRate);
    void TrackStream(const std::shared_ptr<AudioStream>& stream);

    std::atomic<int> _outputRate;
    std::atomic<float> _masterVolume{1.0f};
    std::array<SharedSource, MaxSources> _shared;

    // main-thread state
    std::array<bool, MaxSources> _slotInUse{};
    std::deque<Command> _overflow;
    std::vector<std::weak_ptr<AudioStream>> _streams; // refilled by Collect while anyone plays them

    // audio-thread state
    std::array<Voice, MaxVoices> _voices;
    std::array<AudioClipHandle, MaxVoices> _unreturned; // finished clips waiting for ring space
    AudioLimiter _limiter;
    int _limiterRate = 0;
    float _lastMaster = 1.0f;

    SpscRing<Command, 256> _commands;
    SpscRing<AudioClipHandle, 128> _returned;

    std::atomic<uint64_t> _renderedFrames{0};
    std::atomic<int> _activeVoices{0};
    std::atomic<uint64_t> _droppedVoices{0};
    std::atomic<float> _limiterGain{1.0f};
    uint32_t _nextGeneration = 0; // main thread: every Play gets a fresh number
};

} // namespace Qiluan::Engine
