#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioStream.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Engine {

namespace {

float SanitizeVolume(float volume) {
    if (!(volume > 0.0f)) { // also catches NaN
        return 0.0f;
    }
    return std::min(volume, 1.0f);
}

} // namespace

// ---------------------------------------------------------------- AudioSource

AudioSource::AudioSource(AudioSource&& other) noexcept
    : _mixer(other._mixer), _slot(other._slot), _clip(std::move(other._clip)), _volume(other._volume),
      _muted(other._muted), _loop(other._loop), _playing(other._playing),
      _playGeneration(other._playGeneration), _oneShotCount(other._oneShotCount),
      _lastOneShotClip(std::move(other._lastOneShotClip)), _lastOneShotVolume(other._lastOneShotVolume) {
    // The moved-from source loses its mixer, so its destructor neither stops the voices nor frees
    // the slot that now belongs to this one.
    other._mixer = nullptr;
    other._slot = -1;
}

AudioSource& AudioSource::operator=(AudioSource&& other) noexcept {
    if (this != &other) {
        // The old slot is given up first; overwriting _slot without this would leave it marked in
        // use and its voices sounding.
        Release();
        _mixer = other._mixer;
        _slot = other._slot;
        _clip = std::move(other._clip);
        _volume = other._volume;
        _muted = other._muted;
        _loop = other._loop;
        _playing = other._playing;
        _playGeneration = other._playGeneration;
        _oneShotCount = other._oneShotCount;
        _lastOneShotClip = std::move(other._lastOneShotClip);
        _lastOneShotVolume = other._lastOneShotVolume;
        other._mixer = nullptr;
        other._slot = -1;
    }
    return *this;
}

AudioSource::~AudioSource() {
    Release();
}

void AudioSource::Release() {
    if (_mixer == nullptr) {
        return;
    }
    // Stop is submitted before the slot is freed, so it comes ahead of whatever the slot's next
    // owner submits and does not cut that owner's sound.
    _mixer->Submit({AudioMixer::Op::Stop, static_cast<uint16_t>(_slot), 0, 1.0f, nullptr});
    _mixer->FreeSlot(_slot);
    _mixer = nullptr;
    _slot = -1;
    _playing = false;
}

void AudioSource::SetVolume(float volume) {
    _volume = SanitizeVolume(volume);
    if (_mixer != nullptr) {
        _mixer->_shared[_slot].Volume.store(_volume, std::memory_order_relaxed);
    }
}

void AudioSource::SetMute(bool muted) {
    _muted = muted;
    if (_mixer != nullptr) {
        _mixer->_shared[_slot].Muted.store(muted, std::memory_order_relaxed);
    }
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    if (_mixer != nullptr) {
        _mixer->_shared[_slot].Loop.store(loop, std::memory_order_relaxed);
    }
}

void AudioSource::Play() {
    if (_mixer == nullptr) {
        return;
    }
    if (!_clip || !IsPlayableClip(*_clip)) {
        Stop();
        return;
    }
    _playGeneration = ++_mixer->_nextGeneration;
    _playing = true;
    if (_clip->Streamed) {
        _mixer->TrackStream(_clip->Stream);
    }
    _mixer->Submit({AudioMixer::Op::PlayMain, static_cast<uint16_t>(_slot), _playGeneration, 1.0f, _clip});
}

void AudioSource::Stop() {
    _playing = false;
    if (_mixer != nullptr) {
        _mixer->Submit({AudioMixer::Op::Stop, static_cast<uint16_t>(_slot), 0, 1.0f, nullptr});
    }
}

bool AudioSource::IsPlaying() const {
    if (_mixer == nullptr || !_playing) {
        return false;
    }
    // The end is read as a match with this play's number: with _playGeneration 7 the sound counts
    // as playing, even while its command is still queued, until the mixer stores 7. The acquire
    // load pairs with the release stores in FinishVoice and StartVoice.
    return _mixer->_shared[_slot].EndedGeneration.load(std::memory_order_acquire) != _playGeneration;
}

void AudioSource::PlayOneShot(const AudioClipHandle& clip, float volumeScale) {
    if (_mixer == nullptr || !clip || !IsPlayableClip(*clip)) {
        return;
    }
    ++_oneShotCount;
    _lastOneShotClip = clip;
    _lastOneShotVolume = SanitizeVolume(volumeScale);
    // Generation 0 is passed because one-shots do not report their end; IsPlaying speaks only for
    // the main clip. The scale stays fixed for this voice, while the source's volume still applies
    // live on top of it.
    _mixer->Submit({AudioMixer::Op::PlayOneShot, static_cast<uint16_t>(_slot), 0, _lastOneShotVolume, clip});
}

// ---------------------------------------------------------------- AudioMixer, main thread

AudioMixer::AudioMixer(int outputRate) : _outputRate(outputRate > 0 ? outputRate : 48000) {}

AudioMixer::~AudioMixer() = default;

AudioSource AudioMixer::CreateSource() {
    Collect();
    for (int slot = 0; slot < MaxSources; ++slot) {
        if (!_slotInUse[slot]) {
            _slotInUse[slot] = true;
            // Wipes the former owner's settings, which the atomics would otherwise carry into the
            // new source's first sound.
            _shared[slot].Volume.store(1.0f, std::memory_order_relaxed);
            _shared[slot].Muted.store(false, std::memory_order_relaxed);
            _shared[slot].Loop.store(false, std::memory_order_relaxed);
            return AudioSource(this, slot);
        }
    }
    return AudioSource();
}

void AudioMixer::FreeSlot(int slot) {
    if (slot >= 0 && slot < MaxSources) {
        _slotInUse[slot] = false;
    }
}

void AudioMixer::SetMasterVolume(float volume) {
    _masterVolume.store(SanitizeVolume(volume), std::memory_order_relaxed);
}

void AudioMixer::SetOutputRate(int rate) {
    if (rate > 0) {
        _outputRate.store(rate, std::memory_order_relaxed);
    }
}

void AudioMixer::Submit(Command command) {
    Collect();
    // Once anything waits in _overflow, later commands must line up behind it; pushing straight to
    // the queue would let a Stop overtake the Play it was meant for.
    if (!_overflow.empty() || !_commands.TryPush(std::move(command))) {
        _overflow.push_back(std::move(command));
    }
}

void AudioMixer::Collect() {
    AudioClipHandle finished;
    while (_returned.TryPop(finished)) {
        finished.reset(); // the last reference may go here, on the main thread
    }
    while (!_overflow.empty() && _commands.TryPush(std::move(_overflow.front()))) {
        _overflow.pop_front();
    }
    for (size_t i = 0; i < _streams.size();) {
        if (auto stream = _streams[i].lock()) {
            stream->Refill();
            ++i;
        } else {
            _streams[i] = std::move(_streams.back());
            _streams.pop_back();
        }
    }
}

void AudioMixer::TrackStream(const std::shared_ptr<AudioStream>& stream) {
    if (!stream) {
        return;
    }
    for (const auto& known : _streams) {
        if (known.lock() == stream) {
            return;
        }
    }
    _streams.push_back(stream);
}

// ---------------------------------------------------------------- AudioMixer, audio thread

void AudioMixer::Render(float* interleavedStereo, int frames) {
    Process(interleavedStereo, frames);
}

void AudioMixer::Advance(int frames) {
    Process(nullptr, frames);
}

void AudioMixer::Process(float* out, int frames) {
    if (frames <= 0) {
        return;
    }
    DrainCommands();
    const int rate = _outputRate.load(std::memory_order_relaxed);
    if (out != nullptr) {
        std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    }

    int active = 0;
    for (Voice& voice : _voices) {
        if (voice.Active) {
            MixVoice(voice, out, frames, rate);
            active += voice.Active ? 1 : 0;
        }
    }
    // Clips that found the return queue full earlier get another try with each buffer.
    for (AudioClipHandle& pending : _unreturned) {
        if (pending && !_returned.TryPush(std::move(pending))) {
            break;
        }
    }

    if (out != nullptr) {
        const float master = _masterVolume.load(std::memory_order_relaxed);
        if (master != 1.0f || _lastMaster != 1.0f) {
            for (int f = 0; f < frames; ++f) {
                // Ramps from the last buffer's master volume to the new one, because a sudden step
                // would click: going from 1 to 0 over 4 frames gives 0.75, 0.5, 0.25 and 0.
                const float g = _lastMaster + (master - _lastMaster) * static_cast<float>(f + 1) / frames;
                out[2 * f] *= g;
                out[2 * f + 1] *= g;
            }
        }
        _lastMaster = master;
        if (_limiterRate != rate) {
            _limiter.SetSampleRate(rate);
            _limiterRate = rate;
        }
        // Runs after the master volume, so the ceiling holds for what leaves the mixer.
        _limiter.Process(out, frames);
        _limiterGain.store(_limiter.CurrentGain(), std::memory_order_relaxed);
    }
    _activeVoices.store(active, std::memory_order_relaxed);
    _renderedFrames.fetch_add(static_cast<uint64_t>(frames), std::memory_order_relaxed);
}

void AudioMixer::DrainCommands() {
    Command command;
    while (_commands.TryPop(command)) {
        switch (command.Kind) {
        case Op::PlayMain:
            // Only the old main voice fades out; one-shots of the same source keep sounding.
            ReleaseVoices(command.Slot, true);
            StartVoice(command);
            break;
        case Op::PlayOneShot:
            StartVoice(command);
            break;
        case Op::Stop:
            ReleaseVoices(command.Slot, false);
            break;
        case Op::None:
            break;
        }
        ReturnClip(command.Clip); // whatever no voice took must not be freed here
    }
}

void AudioMixer::StartVoice(Command& command) {
    for (Voice& voice : _voices) {
        if (!voice.Active && !voice.Clip) {
            const SharedSource& shared = _shared[command.Slot];
            voice.Active = true;
            voice.IsMain = command.Kind == Op::PlayMain;
            voice.Slot = command.Slot;
            voice.Generation = command.Generation;
            voice.Scale = command.Scale;
            voice.LastGain = shared.Muted.load(std::memory_order_relaxed)
                                 ? 0.0f
                                 : shared.Volume.load(std::memory_order_relaxed) * command.Scale;
            voice.ReleaseLeft = -1;
            voice.Position = 0.0;
            voice.StreamPrimed = false;
            voice.Clip = std::move(command.Clip);
            return;
        }
    }
    _droppedVoices.fetch_add(1, std::memory_order_relaxed);
    if (command.Kind == Op::PlayMain) {
        _shared[command.Slot].EndedGeneration.store(command.Generation, std::memory_order_release);
    }
}

void AudioMixer::ReleaseVoices(uint16_t slot, bool mainOnly) {
    for (Voice& voice : _voices) {
        // A voice already fading is passed over, since resetting its countdown would jump back to
        // full level. Stop passes mainOnly as false and so takes the one-shots too.
        if (voice.Active && voice.Slot == slot && (!mainOnly || voice.IsMain) && voice.ReleaseLeft < 0) {
            voice.ReleaseLeft = DeclickFrames;
            voice.IsMain = false; // a replaced clip fades out on its own; it no longer loops
        }
    }
}

void AudioMixer::ReturnClip(AudioClipHandle& clip) {
    if (!clip) {
        return;
    }
    if (_returned.TryPush(std::move(clip))) {
        return;
    }
    // The return queue is full, so the handle is parked here until a later Process call can pass
    // it on.
    for (AudioClipHandle& pending : _unreturned) {
        if (!pending) {
            pending = std::move(clip);
            return;
        }
    }
    clip.reset(); // both queues full: freeing here is the lesser evil than leaking
}

void AudioMixer::FinishVoice(Voice& voice) {
    // Only a main voice that ran to its end reports it. ReleaseVoices clears IsMain, so a replaced
    // clip finishes quietly and cannot overwrite the mark of a newer play.
    if (voice.IsMain && voice.ReleaseLeft < 0) {
        _shared[voice.Slot].EndedGeneration.store(voice.Generation, std::memory_order_release);
    }
    voice.Active = false;
    voice.IsMain = false;
    ReturnClip(voice.Clip);
}

float AudioMixer::TargetGain(const Voice& voice, const SharedSource& shared) {
    // A voice fading out keeps the level it had: its slot may already serve a new source, whose volume and
    // mute are not this voice's.
    if (voice.ReleaseLeft >= 0) {
        return voice.LastGain;
    }
    return shared.Muted.load(std::memory_order_relaxed)
               ? 0.0f
               : shared.Volume.load(std::memory_order_relaxed) * voice.Scale;
}

bool AudioMixer::NextEnvelope(Voice& voice, float& envelope) {
    if (voice.ReleaseLeft < 0) {
        envelope = 1.0f;
        return true;
    }
    envelope = static_cast<float>(voice.ReleaseLeft) / DeclickFrames;
    return --voice.ReleaseLeft >= 0;
}

void AudioMixer::MixStreamVoice(Voice& voice, float* out, int frames, int outputRate) {
    const AudioClip& clip = *voice.Clip;
    AudioStream& stream = *clip.Stream;
    const SharedSource& shared = _shared[voice.Slot];
    const float target = TargetGain(voice, shared);
    const double step = static_cast<double>(stream.SampleRate()) / static_cast<double>(outputRate);
    const int channels = stream.Channels();
    const float startGain = voice.LastGain;
    const float gainDelta = target - startGain;
    // Takes the next stream frame into `into`; false when the stream has none right now.
    auto pull = [&](std::array<float, 2>& into) {
        float frame[2] = {0.0f, 0.0f};
        if (stream.Pop(frame, 1) != 1) {
            return false;
        }
        into[0] = frame[0];
        into[1] = channels == 2 ? frame[1] : frame[0];
        return true;
    };
    bool finished = false;
    if (!voice.StreamPrimed) {
        voice.StreamPrev = {0.0f, 0.0f};
        voice.StreamNext = {0.0f, 0.0f};
        pull(voice.StreamPrev);
        pull(voice.StreamNext);
        voice.StreamPrimed = true;
        voice.Position = 0.0;
    }
    double frac = voice.Position;
    for (int f = 0; f < frames; ++f) {
        float envelope = 1.0f;
        if (!NextEnvelope(voice, envelope)) {
            finished = true;
            break;
        }
        if (out != nullptr) {
            const float gain = (startGain + gainDelta * static_cast<float>(f + 1) / frames) * envelope;
            const float t = static_cast<float>(frac);
            out[2 * f] += (voice.StreamPrev[0] + (voice.StreamNext[0] - voice.StreamPrev[0]) * t) * gain;
            out[2 * f + 1] += (voice.StreamPrev[1] + (voice.StreamNext[1] - voice.StreamPrev[1]) * t) * gain;
        }
        frac += step;
        while (frac >= 1.0) {
            frac -= 1.0;
            voice.StreamPrev = voice.StreamNext;
            if (!pull(voice.StreamNext) && stream.Finished()) {
                voice.StreamNext = {0.0f, 0.0f};
                finished = voice.StreamPrev[0] == 0.0f && voice.StreamPrev[1] == 0.0f;
            }
            // An underrun (main thread stalled) holds the last frame: a flat stretch, not a click.
        }
        if (finished) {
            break;
        }
    }
    voice.Position = frac;
    voice.LastGain = target;
    if (finished) {
        FinishVoice(voice);
    }
}

void AudioMixer::MixVoice(Voice& voice, float* out, int frames, int outputRate) {
    const AudioClip& clip = *voice.Clip;
    if (clip.Streamed) {
        MixStreamVoice(voice, out, frames, outputRate);
        return;
    }
    const SharedSource& shared = _shared[voice.Slot];
    const float target = TargetGain(voice, shared);
    const bool loop = voice.IsMain && shared.Loop.load(std::memory_order_relaxed);
    const double step = static_cast<double>(clip.SampleRate) / static_cast<double>(outputRate);
    const int count = clip.FrameCount;
    const int channels = clip.Channels;
    const float* data = clip.Samples.data();
    const bool fadeTail = !loop && count >= TailFadeMinimumFrames;
    const double tailStart = static_cast<double>(count - TailFadeFrames);
    const float startGain = voice.LastGain;
    const float gainDelta = target - startGain;

    double position = voice.Position;
    bool finished = false;
    for (int f = 0; f < frames; ++f) {
        float envelope = 1.0f;
        if (!NextEnvelope(voice, envelope)) {
            finished = true;
            break;
        }
        if (out != nullptr) {
            if (fadeTail && position > tailStart) {
                envelope *= static_cast<float>((count - position) / TailFadeFrames);
            }
            const float gain = (startGain + gainDelta * static_cast<float>(f + 1) / frames) * envelope;
            const int index = static_cast<int>(position);
            const float frac = static_cast<float>(position - index);
            int next = index + 1;
            if (next >= count) {
                next = loop ? 0 : count - 1;
            }
            const float* a = data + static_cast<size_t>(index) * channels;
            const float* b = data + static_cast<size_t>(next) * channels;
            const float left = a[0] + (b[0] - a[0]) * frac;
            const float right = channels == 2 ? a[1] + (b[1] - a[1]) * frac : left;
            out[2 * f] += left * gain;
            out[2 * f + 1] += right * gain;
        }
        position += step;
        if (position >= count) {
            if (loop) {
                position = std::fmod(position, static_cast<double>(count));
            } else {
                finished = true;
                break;
            }
        }
    }
    voice.Position = position;
    voice.LastGain = target;
    if (finished) {
        FinishVoice(voice);
    }
}

} // namespace Qiluan::Engine
