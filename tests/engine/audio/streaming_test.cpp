// Music streamed from its file: the same samples as a whole decode, a sample-exact loop, a resident
// cost that does not depend on the track's length, and damaged files refused without a crash.
#include "OggFixture.h"

#include "engine/audio/AudioFile.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioStream.h"
#include "engine/audio/OfflineRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

using namespace Qiluan::Engine;

namespace {

std::span<const uint8_t> Fixture() {
    return {OggFixture::Sine440Stereo, sizeof(OggFixture::Sine440Stereo)};
}

class TempFile {
public:
    explicit TempFile(std::span<const uint8_t> bytes) {
        std::random_device rd;
        _path = std::filesystem::temp_directory_path() / ("qiluan_stream_" + std::to_string(rd()) + ".ogg");
        std::ofstream out(_path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove(_path, ec);
    }
    std::string Path() const { return _path.string(); }

private:
    std::filesystem::path _path;
};

std::vector<float> PopAll(AudioStream& stream, size_t frames) {
    std::vector<float> out(frames * stream.Channels());
    size_t got = 0;
    while (got < frames) {
        stream.Refill();
        const int n = stream.Pop(out.data() + got * stream.Channels(), static_cast<int>(frames - got));
        if (n == 0 && stream.Finished()) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    out.resize(got * stream.Channels());
    return out;
}

} // namespace

TEST(Streaming, LoopsSampleExactlyThroughItsEnd) {
    const auto whole = DecodeOggVorbis(Fixture(), "sine");
    ASSERT_TRUE(whole.has_value());
    // A ring shorter than the clip, so the loop is refilled across the seam several times.
    AudioStream stream(OpenOggVorbisDecoder(Fixture()), true, AudioStream::BlockFrames);
    const size_t frames = static_cast<size_t>(whole->FrameCount);
    const std::vector<float> three = PopAll(stream, 3 * frames);
    ASSERT_EQ(three.size(), 3 * whole->Samples.size());
    for (size_t lap = 0; lap < 3; ++lap) {
        for (size_t i = 0; i < whole->Samples.size(); ++i) {
            ASSERT_EQ(three[lap * whole->Samples.size() + i], whole->Samples[i])
                << "lap " << lap << " sample " << i;
        }
    }
}

TEST(Streaming, AStreamThatDoesNotLoopEndsAfterOnePass) {
    const auto whole = DecodeOggVorbis(Fixture(), "sine");
    ASSERT_TRUE(whole.has_value());
    AudioStream stream(OpenOggVorbisDecoder(Fixture()), false);
    const std::vector<float> all = PopAll(stream, 10 * static_cast<size_t>(whole->FrameCount));
    EXPECT_EQ(all, whole->Samples);
    EXPECT_TRUE(stream.Finished());
    EXPECT_FALSE(stream.Failed()); // an end is not a failure
}

TEST(Streaming, MixerPlaysTheStreamAsItWouldTheDecodedClip) {
    const auto whole = DecodeOggVorbis(Fixture(), "sine");
    ASSERT_TRUE(whole.has_value());
    TempFile file(Fixture());
    std::string error;
    const AudioClipHandle streamed = OpenStreamedMusic(file.Path(), &error);
    ASSERT_NE(streamed, nullptr) << error;
    EXPECT_TRUE(streamed->Streamed);
    EXPECT_TRUE(streamed->Samples.empty());
    EXPECT_EQ(streamed->FrameCount, whole->FrameCount);
    EXPECT_TRUE(IsPlayableClip(*streamed));

    // At the clip's own rate both paths copy samples: the mixes must agree exactly, loop seam included.
    auto render = [&](AudioClipHandle clip) {
        AudioMixer mixer(whole->SampleRate);
        AudioSource deck = mixer.CreateSource();
        deck.SetLoop(true);
        deck.SetVolume(0.5f);
        deck.SetClip(std::move(clip));
        deck.Play();
        return RenderOffline(mixer, 3.5 * whole->DurationSeconds(), 256);
    };
    const std::vector<float> a = render(ShareClip(*whole));
    const std::vector<float> b = render(streamed);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_FLOAT_EQ(a[i], b[i]) << "frame " << i / 2;
    }
}

TEST(Streaming, ResidentCostIsTheRingNotTheTrack) {
    AudioStream stream(OpenOggVorbisDecoder(Fixture()), true);
    const size_t before = stream.ResidentBytes();
    PopAll(stream, 200000); // far more than the clip: many laps
    EXPECT_EQ(stream.ResidentBytes(), before);
    // About a second and a half of stereo floats, whatever the track's length.
    EXPECT_LT(before, size_t{1} << 20);
}

// Damaged copies of a good file: each is refused or decoded to something finite; none crashes, hangs or
// leaks (the asan preset runs these too).
TEST(Streaming, DamagedFilesAreRefusedWithoutACrash) {
    const std::vector<uint8_t> good(Fixture().begin(), Fixture().end());
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    cases.emplace_back("empty", std::vector<uint8_t>{});
    cases.emplace_back("signature only", std::vector<uint8_t>{'O', 'g', 'g', 'S'});
    cases.emplace_back("first 277 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 277));
    cases.emplace_back("first half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
    {
        std::vector<uint8_t> flipped = good;
        for (size_t i = 40; i < flipped.size(); i += 97) {
            flipped[i] ^= 0x5A;
        }
        cases.emplace_back("bytes flipped throughout", flipped);
    }
    {
        std::vector<uint8_t> body = good;
        for (size_t i = body.size() / 2; i < body.size(); ++i) {
            body[i] = static_cast<uint8_t>(i * 131);
        }
        cases.emplace_back("second half overwritten", body);
    }
    {
        std::mt19937 rng(7);
        std::vector<uint8_t> noise(4096);
        for (auto& b : noise) {
            b = static_cast<uint8_t>(rng());
        }
        noise[0] = 'O', noise[1] = 'g', noise[2] = 'g', noise[3] = 'S';
        cases.emplace_back("noise behind a signature", noise);
    }
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        if (auto clip = DecodeOggVorbis(bytes, "x", &error)) {
            for (float v : clip->Samples) {
                ASSERT_TRUE(std::isfinite(v));
            }
        } else {
            EXPECT_FALSE(error.empty());
        }
        TempFile file(bytes);
        if (AudioClipHandle streamed = OpenStreamedMusic(file.Path(), &error)) {
            PopAll(*streamed->Stream, 50000);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
    // The first two are not music at all.
    EXPECT_FALSE(DecodeOggVorbis(cases[0].second, "x").has_value());
    EXPECT_FALSE(DecodeOggVorbis(cases[1].second, "x").has_value());
}

TEST(Streaming, DirectoriesAndMissingFilesAreNotMusic) {
    std::string error;
    EXPECT_EQ(OpenStreamedMusic(std::filesystem::temp_directory_path().string(), &error), nullptr);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_EQ(OpenStreamedMusic("/nonexistent/track.ogg", &error), nullptr);
    EXPECT_FALSE(LoadAudioClipFile("/dev/zero", &error).has_value());
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}
