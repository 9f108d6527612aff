// A sound decoded a block at a time while it plays, so a three-minute track costs a ring of about a
// second instead of tens of megabytes. The main thread refills the ring (the mixer does it from
// Collect, once a frame); the audio thread only pops samples, never decodes, locks or frees.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qiluan::Engine {

// What a stream decodes from: interleaved float frames, block by block.
class AudioStreamDecoder {
public:
    virtual ~AudioStreamDecoder() = default;
    virtual int Channels() const = 0;
    virtual int SampleRate() const = 0;
    virtual int64_t TotalFrames() const = 0;
    // Up to maxFrames frames into out (maxFrames * Channels() floats); 0 at the end, -1 on a damaged
    // stream that cannot go on.
    virtual int Read(float* out, int maxFrames) = 0;
    // Back to the first frame; false when the source cannot seek.
    virtual bool Rewind() = 0;
};

class AudioStream {
public:
    static constexpr int DefaultRingFrames = 1 << 16; // about 1.5 s at 44.1 kHz
    static constexpr int BlockFrames = 2048;

    // Looping streams start again at their first frame when the decoder ends, sample-exact.
    AudioStream(std::unique_ptr<AudioStreamDecoder> decoder, bool loop, int ringFrames = DefaultRingFrames);
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    int Channels() const { return _channels; }
    int SampleRate() const { return _rate; }
    int64_t TotalFrames() const { return _totalFrames; }
    bool Loops() const { return _loop; }

    // ---- main thread ----
    // Decodes blocks until the ring is full or the source has ended.
    void Refill();
    // Bytes this stream keeps resident (ring and block buffer), for memory figures.
    size_t ResidentBytes() const;

    // ---- audio thread ----
    // Pops up to maxFrames frames (interleaved, Channels() floats each); returns how many.
    int Pop(float* out, int maxFrames);
    // No more frames will ever come (decoder ended or failed, and the ring is drained).
    bool Finished() const;
    // The decoder could not go on (a file damaged past some point): the stream ended early and will not
    // loop. The owner of the music falls back on hearing it.
    bool Failed() const { return _failed.load(std::memory_order_acquire); }
    // Frames the audio thread wanted but the ring did not have (a stalled main thread).
    uint64_t Underruns() const { return _underruns.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<AudioStreamDecoder> _decoder;
    bool _loop;
    int _channels;
    int _rate;
    int64_t _totalFrames;
    std::vector<float> _ring; // capacity frames * channels
    size_t _capacityFrames;
    std::atomic<uint64_t> _written{0}; // frames pushed (main thread)
    std::atomic<uint64_t> _read{0};    // frames popped (audio thread)
    std::atomic<bool> _ended{false};
    std::atomic<bool> _failed{false};
    std::atomic<uint64_t> _underruns{0};
    std::vector<float> _block;
};

} // namespace Qiluan::Engine
