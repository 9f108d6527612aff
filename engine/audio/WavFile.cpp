#include "engine/audio/AudioFile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>

namespace Qiluan::Engine {

namespace {

// Assembled byte by byte, so the result depends neither on the alignment of p nor on the byte
// order of the machine.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Lets DecodeWav report and leave in a single return statement; a null error just drops the
// message.
std::optional<AudioClip> Fail(std::string* error, std::string message) {
    if (error != nullptr) {
        *error = std::move(message);
    }
    return std::nullopt;
}

float DecodeSample(const uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        if (bits == 32) {
            float v;
            std::memcpy(&v, p, 4);
            return std::isfinite(v) ? v : 0.0f;
        }
        double v;
        std::memcpy(&v, p, 8);
        // A finite double such as 1e300 overflows float: out-of-range values are refused before the cast
        // (such a cast is undefined), and what the cast gave is checked again.
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(FLT_MAX)) {
            return 0.0f;
        }
        const float f = static_cast<float>(v);
        return std::isfinite(f) ? f : 0.0f;
    }
    switch (bits) {
    case 8:
        return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
        return static_cast<int16_t>(ReadU16(p)) / 32768.0f;
    case 24: {
        int32_t v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24));
        return static_cast<float>(v >> 8) / 8388608.0f;
    }
    default:
        return static_cast<float>(static_cast<int32_t>(ReadU32(p)) / 2147483648.0);
    }
}

// Writes little-endian fields into a buffer sized up front.
struct ByteWriter {
    // Next byte to write. Each call moves it on without a bounds check, so the buffer must already
    // have room for everything.
    uint8_t* At;
    void U16(uint16_t v) {
        At[0] = static_cast<uint8_t>(v & 0xFF);
        At[1] = static_cast<uint8_t>(v >> 8);
        At += 2;
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            At[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
        }
        At += 4;
    }
    void Tag(const char* tag) {
        std::memcpy(At, tag, 4);
        At += 4;
    }
};

} // namespace

std::optional<AudioClip> DecodeWav(std::span<const uint8_t> bytes, std::string name, std::string* error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return Fail(error, "not a RIFF/WAVE file");
    }
    bool haveFormat = false;
    uint16_t formatTag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    size_t offset = 12;
    while (offset + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + offset;
        const uint64_t size = ReadU32(chunk + 4);
        // Cannot go below zero, because the loop condition guarantees the 8 header bytes.
        const uint64_t available = bytes.size() - offset - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the chunk body, so a shorter chunk would be
            // read past its end.
            if (size < 16 || size > available) {
                return Fail(error, "truncated WAV format chunk");
            }
            formatTag = ReadU16(chunk + 8);
            channels = ReadU16(chunk + 10);
            rate = static_cast<int>(ReadU32(chunk + 12));
            bits = ReadU16(chunk + 22);
            if (formatTag == 0xFFFE && size >= 40) {
                formatTag = ReadU16(chunk + 8 + 24); // sub-format GUID starts with the plain tag
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                return Fail(error, "WAV data chunk before its format chunk");
            }
            const bool isFloat = formatTag == 3;
            const bool supported =
                (formatTag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                (isFloat && (bits == 32 || bits == 64));
            if (!supported) {
                return Fail(error, "unsupported WAV sample format " + std::to_string(formatTag) + "/" +
                                       std::to_string(bits) + " bits");
            }
            if (channels < 1 || channels > 2) {
                return Fail(error, "unsupported WAV channel count " + std::to_string(channels));
            }
            // A stored rate above INT32_MAX turns negative in the cast to int and is rejected here
            // as well.
            if (rate <= 0 || rate > 384000) {
                return Fail(error, "invalid WAV sample rate " + std::to_string(rate));
            }
            // A data size larger than the file (common in streamed recordings) is read up to the end.
            const uint64_t dataBytes = std::min(size, available);
            const int frameBytes = channels * bits / 8;
            // Only whole frames count: 1003 bytes of 16-bit stereo, at 4 bytes a frame, give 250
            // frames and the last 3 bytes are ignored.
            const int64_t frames = static_cast<int64_t>(dataBytes / static_cast<uint64_t>(frameBytes));
            if (frames <= 0) {
                return Fail(error, "WAV file holds no samples");
            }
            // Keeps frames times channels within an int, which limits stereo to 1073741823 frames.
            if (frames > INT32_MAX / channels) {
                return Fail(error, "WAV file too long");
            }
            std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
            const uint8_t* p = chunk + 8;
            const int sampleBytes = bits / 8;
            for (size_t i = 0; i < samples.size(); ++i, p += sampleBytes) {
                samples[i] = DecodeSample(p, bits, isFloat);
            }
            return MakeAudioClip(std::move(name), channels, rate, std::move(samples));
        }
        // Reached for the format chunk and for unknown chunks, which are skipped. A 5-byte chunk
        // advances by 14: header, body and one pad byte.
        offset += 8 + size + (size & 1); // chunks are padded to even sizes
    }
    return Fail(error, haveFormat ? "WAV file has no data chunk" : "WAV file has no format chunk");
}

// A negative frame count is treated as zero and gives a bare header with an empty data chunk.
std::vector<uint8_t> EncodeWav(const float* interleaved, int64_t frames, int channels, int sampleRate,
                               WavSampleFormat format) {
    const int bytesPerSample = format == WavSampleFormat::Pcm16 ? 2 : 4;
    const uint64_t values =
        static_cast<uint64_t>(std::max<int64_t>(frames, 0)) * static_cast<uint64_t>(channels);
    const uint32_t dataBytes = static_cast<uint32_t>(values * bytesPerSample);
    std::vector<uint8_t> out(44 + static_cast<size_t>(dataBytes));
    ByteWriter w{out.data()};
    w.Tag("RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes of the 44. 100 frames of 16-bit
    // stereo hold 400 data bytes, so this field is 436 and the file 444 bytes.
    w.U32(36 + dataBytes);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(16);
    w.U16(format == WavSampleFormat::Pcm16 ? 1 : 3);
    w.U16(static_cast<uint16_t>(channels));
    w.U32(static_cast<uint32_t>(sampleRate));
    w.U32(static_cast<uint32_t>(sampleRate * channels * bytesPerSample));
    w.U16(static_cast<uint16_t>(channels * bytesPerSample));
    w.U16(static_cast<uint16_t>(bytesPerSample * 8));
    w.Tag("data");
    w.U32(dataBytes);
    for (uint64_t i = 0; i < values; ++i) {
        float v = interleaved[i];
        // Must come before the clamp, which lets NaN through to lround, where the result is
        // unspecified. Infinity also becomes silence, not full scale.
        if (!std::isfinite(v)) {
            v = 0.0f;
        }
        if (format == WavSampleFormat::Pcm16) {
            // Scaling by 32767 keeps +1.0 inside int16_t, where 32768 would not fit. 0.5 becomes
            // 16383.5 and rounds to 16384.
            const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
            w.U16(static_cast<uint16_t>(static_cast<int16_t>(q)));
        } else {
            uint32_t bitsValue;
            std::memcpy(&bitsValue, &v, 4);
            w.U32(bitsValue);
        }
    }
    return out;
}

bool WriteWavFile(const std::string& path, const float* interleaved, int64_t frames, int channels,
                  int sampleRate, WavSampleFormat format, std::string* error) {
    const std::vector<uint8_t> bytes = EncodeWav(interleaved, frames, channels, sampleRate, format);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // A failed open skips the write and leaves the stream in its failed state, so the check below
    // reports both cases.
    if (file) {
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    if (!file) {
        if (error != nullptr) {
            *error = "cannot write " + path;
        }
        return false;
    }
    return true;
}

bool WriteWavFile(const std::string& path, const AudioClip& clip, WavSampleFormat format,
                  std::string* error) {
    return WriteWavFile(path, clip.Samples.data(), clip.FrameCount, clip.Channels, clip.SampleRate, format,
                        error);
}

} // namespace Qiluan::Engine
