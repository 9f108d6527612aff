#include "audio/TangAudioEngine.h"
#include "audio/TangMusicLoader.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Qiluan::Audio::TangAudioEngine;
namespace Engine = Qiluan::Engine;

// The component in a headless host: the frame's real time drives the fade, not game time.
TEST(TangAudioComponent, CrossfadeFollowsRealTimeEvenWithGameTimeFrozen) {
    Engine::Engine engine;
    Engine::AudioMixer mixer(44100);
    auto& audio = engine.GetScene().CreateObject("Audio").AddComponent<TangAudioEngine>(
        mixer, [](const std::string&) -> Engine::AudioClipHandle { return nullptr; });
    audio.Initialize();
    engine.GetTime().TimeScale = 0.0f;
    // 120 frames of 1/60 s make 2 s, longer than the 1.45 s fade, while a time scale of zero holds
    // game time still.
    for (int frame = 0; frame < 120; ++frame) {
        engine.GetTime().Advance(1.0 / 60.0);
        engine.RunScenePhases();
    }
    EXPECT_FALSE(audio.IsCrossfading());
    EXPECT_FLOAT_EQ(audio.DeckB().Volume(), 0.34f);
}

TEST(TangMusicLoader, FindsTracksInTheResourceFoldersAndReportsMissingOnes) {
    const Qiluan::TestSupport::TempDir dir("music_loader_test");
    const std::filesystem::path& root = dir.Path();
    std::filesystem::create_directories(root / "Audio");
    const std::vector<float> samples(2 * 4410, 0.1f);
    ASSERT_TRUE(
        Engine::WriteWavFile((root / "Audio/BGM_L2_Armillary.wav").string(), samples.data(), 4410, 2, 44100));
    Engine::EngineConfig config;
    config.ResourceRoots = {root};
    Engine::Engine engine(config);
    const Engine::AudioClipLoader load = Qiluan::Audio::MakeMusicLoader(engine.GetResources());
    const Engine::AudioClipHandle track = load("Audio/BGM_L2_Armillary");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->FrameCount, 4410);
    EXPECT_FALSE(load("Audio/BGM_MainMenu"));

    // With the engine: the found track plays, the missing one falls back to the drone.
    Engine::AudioMixer mixer(44100);
    TangAudioEngine audio(mixer, load);
    audio.Initialize();
    EXPECT_EQ(audio.DeckB().Clip(), audio.FixedClips().FallbackAmbientClip);
    audio.PlayChapterMusic(2);
    EXPECT_EQ(audio.DeckA().Clip()->FrameCount, 4410);
}

} // namespace
