// The six shipped tracks through the game's music loader: each one streams (nothing decoded whole), is
// 90-180 s long, and a damaged copy in its place gives one warning and the drone instead.
#include "audio/TangAudioEngine.h"
#include "audio/TangMusicLoader.h"
#include "engine/BakedFiles.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/audio/AudioStream.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Qiluan::Audio::TangAudioEngine;
using namespace Qiluan::Engine;

namespace {

std::vector<std::string> TrackNames() {
    std::vector<std::string> names{std::string(TangAudioEngine::TitleBgmResource)};
    for (auto r : TangAudioEngine::ChapterBgmResources) {
        names.emplace_back(r);
    }
    return names;
}

// A resource root with its Audio folder.
class TempRoot {
public:
    TempRoot() { std::filesystem::create_directories(_dir.Path() / "Audio"); }
    const std::filesystem::path& Path() const { return _dir.Path(); }

private:
    Qiluan::TestSupport::TempDir _dir{"music"};
};

} // namespace

TEST(MusicTracks, EveryTrackStreamsAndLastsBetweenOneAndAHalfAndThreeMinutes) {
    Log log{LogLevel::Silent};
    Resources res({QILUAN_TEST_RESOURCE_DIR}, log);
    auto loader = Qiluan::Audio::MakeMusicLoader(res);
    for (const std::string& name : TrackNames()) {
        const AudioClipHandle clip = loader(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_TRUE(clip->Streamed) << name;
        EXPECT_TRUE(clip->Samples.empty()) << name;
        EXPECT_EQ(clip->Channels, 2) << name;
        EXPECT_EQ(clip->SampleRate, 44100) << name;
        EXPECT_GE(clip->DurationSeconds(), 90.0) << name;
        EXPECT_LE(clip->DurationSeconds(), 180.0) << name;
        EXPECT_LT(clip->Stream->ResidentBytes(), size_t{1} << 20) << name;
    }
}

TEST(MusicTracks, DamagedCopiesWarnOnceAndTheDronePlays) {
    const std::filesystem::path good =
        std::filesystem::path(QILUAN_TEST_RESOURCE_DIR) / "Audio/BGM_L5_Taiji.ogg";
    std::ifstream in(good, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), 4096u);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> copies;
    copies.emplace_back("empty", std::vector<uint8_t>{});
    copies.emplace_back("277 bytes", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 277));
    copies.emplace_back("headers only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 3000));
    std::vector<uint8_t> scrambled = bytes;
    for (size_t i = 0; i < 4096; ++i) {
        scrambled[i] = static_cast<uint8_t>(i * 73 + 11);
    }
    copies.emplace_back("start overwritten", scrambled);
    // Cut short at 8 KB the track still decodes, as a second of music the stream looped on and on; and
    // garbage mid-file plays through a burst of noise. The folder's manifest knows both are not the track.
    copies.emplace_back("cut at 8 KB", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8192));
    std::vector<uint8_t> garbled = bytes;
    for (size_t i = 0; i < 2048; ++i) {
        garbled[bytes.size() / 2 + i] = static_cast<uint8_t>(i * 131 + 7);
    }
    copies.emplace_back("2 KB of garbage mid-file", garbled);
    std::ifstream manifestIn(good.parent_path() / Qiluan::Engine::BakedFilesManifestName, std::ios::binary);
    const std::string manifest{std::istreambuf_iterator<char>(manifestIn), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(manifest.empty());
    for (const auto& [how, copy] : copies) {
        SCOPED_TRACE(how);
        TempRoot root;
        {
            std::ofstream out(root.Path() / "Audio/BGM_L5_Taiji.ogg", std::ios::binary);
            out.write(reinterpret_cast<const char*>(copy.data()), static_cast<std::streamsize>(copy.size()));
            std::ofstream(root.Path() / "Audio" / Qiluan::Engine::BakedFilesManifestName) << manifest;
        }
        std::vector<std::string> warnings;
        Log log{LogLevel::Warning};
        log.SetSink([&](LogLevel, std::string_view m) { warnings.emplace_back(m); });
        Resources res({root.Path()}, log);
        AudioMixer mixer(44100);
        TangAudioEngine audio(mixer, Qiluan::Audio::MakeMusicLoader(res));
        audio.Initialize();
        warnings.clear(); // the title track is simply missing here
        audio.PlayChapterMusic(5);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("BGM_L5_Taiji"), std::string::npos) << warnings[0];
        const auto& incoming = audio.UsingDeckA() ? audio.DeckA() : audio.DeckB();
        EXPECT_EQ(incoming.Clip(), audio.FixedClips().FallbackAmbientClip);
    }
}

// Title to chapter five through the engine's cross-fade with both tracks streamed: once the fade has
// finished, what the mixer renders is the chapter track from its first sample at the deck's volume,
// sample for sample — streaming neither drops nor repeats a frame.
TEST(MusicTracks, CrossfadeToAStreamedTrackIsSampleExact) {
    Log log{LogLevel::Silent};
    Resources res({QILUAN_TEST_RESOURCE_DIR}, log);
    AudioMixer mixer(44100);
    TangAudioEngine audio(mixer, Qiluan::Audio::MakeMusicLoader(res));
    constexpr int Block = 735; // one frame at 60 fps
    std::vector<float> buffer(2 * Block);
    auto frame = [&] {
        mixer.Collect();
        audio.AdvanceCrossfade(1.0 / 60.0);
        mixer.Render(buffer.data(), Block);
    };
    audio.Initialize();
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    audio.PlayChapterMusic(5);
    std::vector<float> heard;
    for (int i = 0; i < 150; ++i) {
        frame();
        heard.insert(heard.end(), buffer.begin(), buffer.end());
    }
    const auto& outgoing = audio.UsingDeckA() ? audio.DeckB() : audio.DeckA();
    EXPECT_FALSE(outgoing.IsPlaying());

    std::string error;
    auto decoder = Qiluan::Engine::OpenOggVorbisDecoder(
        (std::filesystem::path(QILUAN_TEST_RESOURCE_DIR) / "Audio/BGM_L5_Taiji.ogg").string(), &error);
    ASSERT_NE(decoder, nullptr) << error;
    std::vector<float> track(heard.size());
    size_t got = 0;
    while (got < heard.size() / 2) {
        const int n = decoder->Read(track.data() + 2 * got, static_cast<int>(heard.size() / 2 - got));
        ASSERT_GT(n, 0);
        got += static_cast<size_t>(n);
    }
    // The last second: the fade (1.45 s) is long over.
    for (size_t i = heard.size() - 2 * 44100; i < heard.size(); ++i) {
        ASSERT_FLOAT_EQ(heard[i], track[i] * TangAudioEngine::ChapterMusicVolume) << "frame " << i / 2;
    }
}
