// OGG Vorbis through the reference decoder (libvorbisfile): whole clips from memory, and music streamed
// from a file through SDL's RWops a block at a time. Damaged input ends in a refusal, never a crash.
#include "engine/ResourceFile.h"
#include "engine/audio/AudioFile.h"
#include "engine/audio/AudioStream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qiluan::Engine {

namespace {

void SetError(std::string* error, std::string message) {
    if (error != nullptr) {
        *error = std::move(message);
    }
}

// ---- byte sources behind ov_callbacks

struct MemorySource {
    std::span<const uint8_t> Bytes;
    size_t Position = 0;
};

size_t MemoryRead(void* ptr, size_t size, size_t count, void* source) {
    auto& m = *static_cast<MemorySource*>(source);
    if (size == 0) {
        return 0;
    }
    const size_t items = std::min(count, (m.Bytes.size() - m.Position) / size);
    std::memcpy(ptr, m.Bytes.data() + m.Position, items * size);
    m.Position += items * size;
    return items;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto& m = *static_cast<MemorySource*>(source);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m.Position)
                                                  : static_cast<ogg_int64_t>(m.Bytes.size());
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(m.Bytes.size())) {
        return -1;
    }
    m.Position = static_cast<size_t>(target);
    return 0;
}

long MemoryTell(void* source) {
    return static_cast<long>(static_cast<MemorySource*>(source)->Position);
}

size_t RwRead(void* ptr, size_t size, size_t count, void* source) {
    return SDL_RWread(static_cast<SDL_RWops*>(source), ptr, size, count);
}

int RwSeek(void* source, ogg_int64_t offset, int whence) {
    const int sdlWhence = whence == SEEK_SET ? RW_SEEK_SET : whence == SEEK_CUR ? RW_SEEK_CUR : RW_SEEK_END;
    return SDL_RWseek(static_cast<SDL_RWops*>(source), offset, sdlWhence) < 0 ? -1 : 0;
}

long RwTell(void* source) {
    return static_cast<long>(SDL_RWtell(static_cast<SDL_RWops*>(source)));
}

// ---- one open Vorbis stream, stereo or mono out

class VorbisReader final : public AudioStreamDecoder {
public:
    // Owns whatever the callbacks read from (a memory span's cursor or an RWops).
    static std::unique_ptr<VorbisReader> Open(std::unique_ptr<MemorySource> memory, RwopsHandle rw,
                                              std::string* error) {
        auto reader = std::unique_ptr<VorbisReader>(new VorbisReader());
        reader->_memory = std::move(memory);
        reader->_rw = std::move(rw);
        void* source = reader->_memory ? static_cast<void*>(reader->_memory.get())
                                       : static_cast<void*>(reader->_rw.get());
        const ov_callbacks callbacks = reader->_memory
                                           ? ov_callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell}
                                           : ov_callbacks{RwRead, RwSeek, nullptr, RwTell};
        if (ov_open_callbacks(source, &reader->_file, nullptr, 0, callbacks) != 0) {
            SetError(error, "not a decodable OGG Vorbis stream");
            return nullptr;
        }
        reader->_open = true;
        const vorbis_info* info = ov_info(&reader->_file, -1);
        if (info == nullptr || info->channels < 1 || info->channels > 8 || info->rate < 8000 ||
            info->rate > 192000) {
            SetError(error, "OGG Vorbis stream with unusable channel count or rate");
            return nullptr;
        }
        if (ov_streams(&reader->_file) != 1) {
            // Chained streams may change rate or channels half-way; the game never ships one.
            SetError(error, "chained OGG Vorbis streams are not supported");
            return nullptr;
        }
        reader->_sourceChannels = info->channels;
        reader->_rate = static_cast<int>(info->rate);
        const ogg_int64_t total = ov_pcm_total(&reader->_file, -1);
        reader->_total = total > 0 ? total : 0;
        return reader;
    }

    ~VorbisReader() override {
        if (_open) {
            ov_clear(&_file);
        }
    }

    int Channels() const override { return _sourceChannels >= 2 ? 2 : 1; }
    int SampleRate() const override { return _rate; }
    int64_t TotalFrames() const override { return _total; }

    int Read(float* out, int maxFrames) override {
        int done = 0;
        const int channels = Channels();
        // Vorbis orders 3, 5 and more channels L, C, R, …: the front right is the third.
        const int right = (_sourceChannels == 3 || _sourceChannels >= 5) ? 2 : 1;
        int holes = 0;
        while (done < maxFrames) {
            float** pcm = nullptr;
            int section = 0;
            const long got = ov_read_float(&_file, &pcm, maxFrames - done, &section);
            if (got == OV_HOLE && ++holes < 64) {
                continue; // a lost page: skip it, as players do
            }
            if (got < 0) {
                return done > 0 ? done : -1;
            }
            if (got == 0) {
                break;
            }
            for (long f = 0; f < got; ++f) {
                for (int c = 0; c < channels; ++c) {
                    const float v = pcm[c == 0 ? 0 : right][f];
                    // A damaged packet can decode to anything; keep the mixer's input finite and bounded.
                    out[static_cast<size_t>(done + f) * channels + c] =
                        std::isfinite(v) ? std::clamp(v, -2.0f, 2.0f) : 0.0f;
                }
            }
            done += static_cast<int>(got);
        }
        return done;
    }

    bool Rewind() override { return ov_pcm_seek(&_file, 0) == 0; }

private:
    VorbisReader() = default;
    std::unique_ptr<MemorySource> _memory;
    RwopsHandle _rw;
    OggVorbis_File _file{};
    bool _open = false;
    int _sourceChannels = 0;
    int _rate = 0;
    int64_t _total = 0;
};

} // namespace

std::optional<AudioClip> DecodeOggVorbis(std::span<const uint8_t> bytes, std::string name,
                                         std::string* error) {
    if (bytes.empty()) {
        SetError(error, "empty OGG data");
        return std::nullopt;
    }
    auto memory = std::make_unique<MemorySource>();
    memory->Bytes = bytes;
    auto reader = VorbisReader::Open(std::move(memory), nullptr, error);
    if (!reader) {
        return std::nullopt;
    }
    const int channels = reader->Channels();
    std::vector<float> samples;
    std::vector<float> block(static_cast<size_t>(AudioStream::BlockFrames) * channels);
    for (;;) {
        const int got = reader->Read(block.data(), AudioStream::BlockFrames);
        if (got < 0) {
            SetError(error, "damaged OGG Vorbis stream");
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        if (samples.size() / channels + static_cast<size_t>(got) > MaxDecodedClipFrames) {
            SetError(error, "OGG clip too long to decode whole");
            return std::nullopt;
        }
        samples.insert(samples.end(), block.begin(), block.begin() + static_cast<size_t>(got) * channels);
    }
    if (samples.empty()) {
        SetError(error, "OGG Vorbis stream without samples");
        return std::nullopt;
    }
    return MakeAudioClip(std::move(name), channels, reader->SampleRate(), std::move(samples));
}

std::unique_ptr<AudioStreamDecoder> OpenOggVorbisDecoder(const std::string& path, std::string* error) {
    RwopsHandle rw = OpenResourceFile(path, error);
    if (!rw) {
        return nullptr;
    }
    return VorbisReader::Open(nullptr, std::move(rw), error);
}

std::unique_ptr<AudioStreamDecoder> OpenOggVorbisDecoder(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.empty()) {
        SetError(error, "empty OGG data");
        return nullptr;
    }
    auto memory = std::make_unique<MemorySource>();
    memory->Bytes = bytes;
    return VorbisReader::Open(std::move(memory), nullptr, error);
}

} // namespace Qiluan::Engine
