#include "engine/audio/AudioStream.h"

#include <algorithm>
#include <cstring>

namespace Qiluan::Engine {

AudioStream::AudioStream(std::unique_ptr<AudioStreamDecoder> decoder, bool loop, int ringFrames)
    : _decoder(std::move(decoder)), _loop(loop), _channels(_decoder ? _decoder->Channels() : 2),
      _rate(_decoder ? _decoder->SampleRate() : 44100), _totalFrames(_decoder ? _decoder->TotalFrames() : 0),
      _capacityFrames(static_cast<size_t>(std::max(ringFrames, BlockFrames))) {
    _ring.resize(_capacityFrames * static_cast<size_t>(_channels));
    _block.resize(static_cast<size_t>(BlockFrames) * _channels);
    if (!_decoder) {
        _ended.store(true);
    }
    Refill();
}

void AudioStream::Refill() {
    if (_ended.load(std::memory_order_relaxed)) {
        return;
    }
    const size_t channels = static_cast<size_t>(_channels);
    bool rewoundWithoutData = false;
    for (;;) {
        const uint64_t written = _written.load(std::memory_order_relaxed);
        const uint64_t read = _read.load(std::memory_order_acquire);
        const size_t space = _capacityFrames - static_cast<size_t>(written - read);
        if (space == 0) {
            return;
        }
        const int want = static_cast<int>(std::min<size_t>(space, BlockFrames));
        const int got = _decoder->Read(_block.data(), want);
        if (got < 0) {
            _failed.store(true, std::memory_order_release);
        }
        if (got < 0 || (got == 0 && (!_loop || rewoundWithoutData || !_decoder->Rewind()))) {
            _ended.store(true, std::memory_order_release);
            return;
        }
        if (got == 0) {
            rewoundWithoutData = true; // a stream that ends at once after a rewind has nothing to loop
            continue;
        }
        rewoundWithoutData = false;
        const size_t frames = static_cast<size_t>(std::min(got, want));
        const size_t start = static_cast<size_t>(written % _capacityFrames);
        const size_t first = std::min(frames, _capacityFrames - start);
        std::memcpy(_ring.data() + start * channels, _block.data(), first * channels * sizeof(float));
        if (first < frames) {
            std::memcpy(_ring.data(), _block.data() + first * channels,
                        (frames - first) * channels * sizeof(float));
        }
        _written.store(written + frames, std::memory_order_release);
    }
}

size_t AudioStream::ResidentBytes() const {
    return (_ring.capacity() + _block.capacity()) * sizeof(float);
}

int AudioStream::Pop(float* out, int maxFrames) {
    if (maxFrames <= 0) {
        return 0;
    }
    const size_t channels = static_cast<size_t>(_channels);
    const uint64_t read = _read.load(std::memory_order_relaxed);
    const uint64_t written = _written.load(std::memory_order_acquire);
    const size_t available = static_cast<size_t>(written - read);
    const size_t frames = std::min(available, static_cast<size_t>(maxFrames));
    if (frames < static_cast<size_t>(maxFrames) && !_ended.load(std::memory_order_acquire)) {
        _underruns.fetch_add(static_cast<uint64_t>(maxFrames) - frames, std::memory_order_relaxed);
    }
    const size_t start = static_cast<size_t>(read % _capacityFrames);
    const size_t first = std::min(frames, _capacityFrames - start);
    if (out != nullptr) {
        std::memcpy(out, _ring.data() + start * channels, first * channels * sizeof(float));
        if (first < frames) {
            std::memcpy(out + first * channels, _ring.data(), (frames - first) * channels * sizeof(float));
        }
    }
    _read.store(read + frames, std::memory_order_release);
    return static_cast<int>(frames);
}

bool AudioStream::Finished() const {
    return _ended.load(std::memory_order_acquire) &&
           _read.load(std::memory_order_relaxed) == _written.load(std::memory_order_acquire);
}

} // namespace Qiluan::Engine
