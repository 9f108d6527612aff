#include "engine/audio/AudioFile.h"

#include "OggFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using namespace Qiluan::Engine;

// Four stereo frames. The values are exact in binary floating point and include both ends of the
// range, 1 and -1.
std::vector<float> TestSignal() {
    return {0.0f, 0.5f, -0.5f, 0.25f, 1.0f, -1.0f, 0.125f, -0.125f};
}

TEST(Wav, RoundTripsFloatExactlyAndPcm16Closely) {
    const std::vector<float> signal = TestSignal();
    for (const WavSampleFormat format : {WavSampleFormat::Float32, WavSampleFormat::Pcm16}) {
        const std::vector<uint8_t> bytes = EncodeWav(signal.data(), 4, 2, 22050, format);
        std::string error;
        const std::optional<AudioClip> clip = DecodeWav(bytes, "t", &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->Channels, 2);
        EXPECT_EQ(clip->SampleRate, 22050);
        EXPECT_EQ(clip->FrameCount, 4);
        ASSERT_EQ(clip->Samples.size(), signal.size());
        for (size_t i = 0; i < signal.size(); ++i) {
            // Float samples must come back unchanged. For 16-bit the tolerance is a little over
            // one step of 1/32768, so a sample may be off by a whole step, as 1.0 is when stored
            // as 32767.
            EXPECT_NEAR(clip->Samples[i], signal[i],
                        format == WavSampleFormat::Float32 ? 0.0f : 1.0f / 32000.0f);
        }
    }
}

TEST(Wav, NonFiniteSamplesAreWrittenAsSilence) {
    const std::vector<float> bad{NAN, INFINITY};
    const std::optional<AudioClip> clip =
        DecodeWav(EncodeWav(bad.data(), 1, 2, 44100, WavSampleFormat::Float32), "n");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Samples, (std::vector<float>{0.0f, 0.0f}));
}

// Hand-built 8-bit and 24-bit files, with an odd-sized chunk before the data to test padding.
std::vector<uint8_t> HandWav(uint16_t bits, const std::vector<uint8_t>& data, uint16_t formatTag = 1) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<uint8_t>(t[i]));
        }
    };
    tag("RIFF");
    u32(0);
    tag("WAVE");
    tag("LIST");
    u32(3);
    for (uint8_t c : {'a', 'b', 'c', '\0'}) {
        b.push_back(c);
    }
    tag("fmt ");
    u32(16);
    u16(formatTag);
    u16(1);
    u32(8000);
    u32(8000 * bits / 8);
    u16(bits / 8);
    u16(bits);
    tag("data");
    u32(static_cast<uint32_t>(data.size()));
    for (uint8_t v : data) {
        b.push_back(v);
    }
    return b;
}

TEST(Wav, DecodesEightAndTwentyFourBitPcm) {
    std::optional<AudioClip> clip = DecodeWav(HandWav(8, {128, 255, 0}), "8");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels, 1);
    // 8-bit samples are unsigned with silence at 128, so 255 gives 127/128 and 0 gives -1.
    EXPECT_FLOAT_EQ(clip->Samples[0], 0.0f);
    EXPECT_FLOAT_EQ(clip->Samples[1], 127.0f / 128.0f);
    EXPECT_FLOAT_EQ(clip->Samples[2], -1.0f);

    clip = DecodeWav(HandWav(24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}), "24");
    ASSERT_TRUE(clip);
    // The bytes form 0x400000, and 4194304 / 8388608 = 0.5. The second sample, 0xC00000, comes out
    // as -0.5 only if the sign is extended from bit 23.
    EXPECT_FLOAT_EQ(clip->Samples[0], 0.5f);
    EXPECT_FLOAT_EQ(clip->Samples[1], -0.5f);
}

// 64-bit float samples beyond float's range are finite as doubles but would become infinities (or
// undefined behaviour) when narrowed; they load as silence like the non-finite ones.
TEST(Wav, DoubleSamplesOutsideFloatRangeLoadAsSilence) {
    const std::vector<double> values{0.5, 1e300, -1e300, 3.5e38, NAN, -INFINITY, -0.25, 1e-300};
    const std::vector<float> expected{0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.25f, 0.0f};
    std::vector<uint8_t> data(values.size() * 8);
    std::memcpy(data.data(), values.data(), data.size());
    const std::optional<AudioClip> clip = DecodeWav(HandWav(64, data, 3), "f64");
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->Samples.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(std::isfinite(clip->Samples[i])) << i;
        EXPECT_FLOAT_EQ(clip->Samples[i], expected[i]) << i;
    }
}

TEST(Wav, CorruptFilesAreRefusedWithAReason) {
    const std::vector<float> signal = TestSignal();
    // The edits below rely on a 44-byte header: 12 bytes of RIFF and WAVE, 24 of fmt and 8 of data
    // header. That puts the format code at offset 20, the channels at 22 and the sample rate at
    // 24.
    const std::vector<uint8_t> good = EncodeWav(signal.data(), 4, 2, 44100);
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"not riff", std::vector<uint8_t>(64, 'x')});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
    cases.push_back({"cut in fmt", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
    std::vector<uint8_t> noData(good.begin(), good.begin() + 44);
    cases.push_back({"no samples", noData});
    std::vector<uint8_t> sixChannels = good;
    sixChannels[22] = 6;
    cases.push_back({"six channels", sixChannels});
    std::vector<uint8_t> adpcm = good;
    adpcm[20] = 2;
    cases.push_back({"adpcm", adpcm});
    std::vector<uint8_t> zeroRate = good;
    std::memset(zeroRate.data() + 24, 0, 4);
    cases.push_back({"zero rate", zeroRate});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodeWav(c.Bytes, "x", &error)) << c.What;
        EXPECT_FALSE(error.empty()) << c.What;
    }
}

TEST(Wav, TruncatedDataChunkKeepsWhatIsThere) {
    const std::vector<float> signal = TestSignal();
    std::vector<uint8_t> bytes = EncodeWav(signal.data(), 4, 2, 44100);
    // The 16 data bytes shrink to 11 while the header still declares 16. At 4 bytes per frame two
    // whole frames remain, and the 3 bytes left over are dropped.
    bytes.resize(bytes.size() - 5); // last frame incomplete
    const std::optional<AudioClip> clip = DecodeWav(bytes, "cut");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->FrameCount, 2);
}

TEST(Ogg, DecodesAStereoVorbisStream) {
    std::string error;
    const std::optional<AudioClip> clip = DecodeAudio(OggFixture::Sine440Stereo, "sine", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Name, "sine");
    EXPECT_EQ(clip->Channels, 2);
    EXPECT_EQ(clip->SampleRate, 22050);
    // 50 ms at 22050 Hz is 1102.5 frames.
    EXPECT_NEAR(clip->FrameCount, 1103, 2);
    ASSERT_TRUE(IsPlayableClip(*clip));
    float peak = 0.0f;
    int crossings = 0;
    // Starts at 1 because each frame is compared with the one before. Index 2 * f picks the left
    // channel of the interleaved samples.
    for (int f = 1; f < clip->FrameCount; ++f) {
        peak = std::max(peak, std::fabs(clip->Samples[2 * f]));
        crossings += (clip->Samples[2 * f] < 0.0f) != (clip->Samples[2 * (f - 1)] < 0.0f);
    }
    EXPECT_NEAR(peak, 0.5f, 0.05f);
    // 440 Hz for 0.05 s makes 22 periods with two sign changes each.
    EXPECT_NEAR(crossings, 44, 3) << "440 Hz for 50 ms";

    // Cut in half, the stream still decodes what it has or is refused; it never crashes.
    const std::span<const uint8_t> half(OggFixture::Sine440Stereo, sizeof OggFixture::Sine440Stereo / 2);
    const std::optional<AudioClip> cut = DecodeOggVorbis(half, "cut", &error);
    if (cut) {
        EXPECT_LE(cut->FrameCount, clip->FrameCount);
    }
}

// The system's stb_vorbis trusts the comment header's lengths; a damaged one made it crash or leak (found
// by fuzzing). Each is refused with a reason, and the sound stream beside it still decodes.
TEST(Ogg, DamagedCommentHeaderLengthsAreRefused) {
    const std::vector<uint8_t> good(std::begin(OggFixture::Sine440Stereo),
                                    std::end(OggFixture::Sine440Stereo));
    static constexpr uint8_t Tag[] = {0x03, 'v', 'o', 'r', 'b', 'i', 's'};
    const auto tag = std::search(good.begin(), good.end(), std::begin(Tag), std::end(Tag));
    ASSERT_NE(tag, good.end());
    const size_t vendorAt = static_cast<size_t>(tag - good.begin()) + sizeof Tag;
    uint32_t vendorLength = 0;
    std::memcpy(&vendorLength, good.data() + vendorAt, 4);
    const size_t countAt = vendorAt + 4 + vendorLength;
    const size_t firstLengthAt = countAt + 4;
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"vendor longer than the packet", vendorAt, 0x7FFFFFF0u},
        {"a billion comments", countAt, 1000000000u},
        {"comment length of -1", firstLengthAt, 0xFFFFFFFFu},
        {"comment longer than the packet", firstLengthAt, 100000u},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.at, &c.value, 4);
        std::string error;
        EXPECT_FALSE(DecodeOggVorbis(bytes, "bad", &error).has_value()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string error;
    EXPECT_TRUE(DecodeOggVorbis(good, "good", &error).has_value()) << error;
}

TEST(Ogg, GarbageIsRefusedWithAReason) {
    std::vector<uint8_t> bytes{'O', 'g', 'g', 'S'};
    bytes.resize(200, 0x5A);
    std::string error;
    EXPECT_FALSE(DecodeAudio(bytes, "bad", &error));
    // The OggS mark sends the bytes to the Ogg decoder, so the error must come from there and not
    // be the one for unknown formats.
    EXPECT_NE(error.find("OGG"), std::string::npos) << error;
    EXPECT_FALSE(DecodeOggVorbis({}, "empty", &error));
}

TEST(AudioFiles, UnknownFormatAndMissingFile) {
    std::string error;
    const std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
    EXPECT_FALSE(DecodeAudio(text, "t", &error));
    EXPECT_EQ(error, "unknown audio file format");
    EXPECT_FALSE(LoadAudioClipFile("/nonexistent/dir/x.wav", &error));
}

TEST(AudioFiles, DirectoryLoaderFindsWavAndReportsMissingAsEmpty) {
    const Qiluan::TestSupport::TempDir dir("audio_loader_test");
    const std::filesystem::path& root = dir.Path();
    std::filesystem::create_directories(root / "Audio");
    const std::vector<float> signal = TestSignal();
    ASSERT_TRUE(WriteWavFile((root / "Audio/Present.wav").string(), signal.data(), 4, 2, 44100));
    {
        std::ofstream corrupt(root / "Audio/Broken.ogg", std::ios::binary);
        corrupt << "OggS and then nothing sensible";
    }
    const AudioClipLoader load = MakeDirectoryClipLoader(root.string());
    const AudioClipHandle present = load("Audio/Present");
    ASSERT_TRUE(present);
    EXPECT_EQ(present->Name, "Present");
    EXPECT_EQ(present->FrameCount, 4);
    EXPECT_FALSE(load("Audio/Missing"));
    EXPECT_FALSE(load("Audio/Broken"));
    EXPECT_FALSE(load("../etc/passwd"));
}

} // namespace
