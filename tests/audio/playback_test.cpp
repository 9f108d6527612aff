#include "audio/TangAudioEngine.h"

#include "engine/audio/AudioStream.h"
#include "engine/audio/OfflineRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <future>
#include <map>
#include <numbers>

namespace {

using Qiluan::Audio::TangAudioEngine;
using Qiluan::Engine::AudioClipHandle;
using Qiluan::Engine::AudioMixer;
using Qiluan::Engine::AudioSource;

constexpr double Frame = 1.0 / 60.0;

// Engine with a real mixer (never rendered unless a test does) and a music loader that knows
// only the tracks a test registers; everything else is "missing", as on a fresh checkout.
class Playback : public ::testing::Test {
protected:
    Playback()
        : audio(mixer, [this](const std::string& path) -> AudioClipHandle {
              requests.push_back(path);
              const auto it = tracks.find(path);
              return it == tracks.end() ? nullptr : it->second;
          }) {}

    // One second of stereo at a constant 0.05, so a rendered sample shows the deck's volume
    // directly as 0.05 times that volume.
    static AudioClipHandle Track(const char* name) {
        return Qiluan::Engine::ShareClip(
            Qiluan::Engine::MakeAudioClip(name, 2, 44100, std::vector<float>(2 * 44100, 0.05f)));
    }

    // Steps the fade only and renders nothing. The small margin stops rounding in the sum from
    // adding a frame: 0.5 s is 30 steps, even if their total falls just short of 0.5.
    void RunFor(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += Frame) {
            audio.AdvanceCrossfade(Frame);
        }
    }

    // Looked up anew at each call, so after a track change the same name refers to the other deck.
    const AudioSource& Incoming() const { return audio.UsingDeckA() ? audio.DeckA() : audio.DeckB(); }
    const AudioSource& Outgoing() const { return audio.UsingDeckA() ? audio.DeckB() : audio.DeckA(); }

    // The order matters: members are built from top to bottom and destroyed in reverse, so the
    // mixer, the tracks and the request list exist before the engine that uses them and outlast
    // it.
    AudioMixer mixer{44100};
    std::map<std::string, AudioClipHandle> tracks;
    std::vector<std::string> requests;
    TangAudioEngine audio;
};

TEST_F(Playback, InitializeBuildsEverythingAndFadesTheTitleDroneInOnDeckB) {
    audio.Initialize();
    EXPECT_EQ(audio.CurrentTrackTitle(), "霓裳九天曲");
    EXPECT_EQ(requests, std::vector<std::string>{"Audio/BGM_MainMenu"});
    EXPECT_EQ(audio.CurrentBgmKey(), "Audio/BGM_MainMenu");
    EXPECT_EQ(audio.CurrentModeIndex(), 0);

    const auto fixed = audio.FixedClips();
    EXPECT_EQ(fixed.BlockedClip->Name, "MortiseBlocked");
    EXPECT_EQ(fixed.PortalClip->Name, "PortalWarp");
    EXPECT_EQ(fixed.UiClickClip->Name, "UiJadeTap");
    EXPECT_EQ(fixed.UiDrawerClip->Name, "UiSilkChime");
    // Frame counts are durations at 44100 Hz: the drone lasts 6 s, a step 0.17 s (7497), a wheel
    // 0.72 s (31752) and the victory clip 3.2 s (141120).
    EXPECT_EQ(fixed.FallbackAmbientClip->FrameCount, 6 * 44100);
    const auto keyed = audio.ModeKeyedClips();
    for (const auto& clip : keyed.StepClips) {
        EXPECT_EQ(clip->FrameCount, 7497);
    }
    for (const auto& clip : keyed.WheelClips) {
        EXPECT_EQ(clip->FrameCount, 31752);
    }
    EXPECT_EQ(keyed.OpticalClip->FrameCount, 55125);
    EXPECT_EQ(keyed.ToggleSealClip->Name, "YinYangBell");
    EXPECT_EQ(keyed.AltarSealClip->FrameCount, 68355);
    EXPECT_EQ(keyed.VictoryClip->FrameCount, 141120);

    // The missing title track falls back to the drone, on deck B, deck A silent.
    EXPECT_FALSE(audio.UsingDeckA());
    EXPECT_EQ(audio.DeckB().Clip(), fixed.FallbackAmbientClip);
    EXPECT_TRUE(audio.DeckB().IsPlaying());
    EXPECT_TRUE(audio.DeckB().IsLooping());
    EXPECT_FALSE(audio.DeckA().IsPlaying());
    EXPECT_EQ(audio.EffectSource().Volume(), 1.0f);
    EXPECT_FALSE(audio.EffectSource().IsLooping());

    // 1.5 s is 90 frames, just past the 1.45 s fade.
    RunFor(1.5);
    EXPECT_FALSE(audio.IsCrossfading());
    EXPECT_FLOAT_EQ(audio.DeckB().Volume(), 0.34f);
    EXPECT_EQ(audio.DeckA().Volume(), 0.0f);
}

// Equal power means the gains follow sine and cosine, whose squares add up to 1, so loudness does
// not dip in the middle as it would with two straight ramps.
TEST_F(Playback, CrossfadeIsEqualPowerOnRealTime) {
    audio.Initialize();
    // Lets the opening fade finish, so that the outgoing deck starts from its full 0.34.
    RunFor(2.0);
    tracks["Audio/BGM_L2_Armillary"] = Track("armillary");
    audio.PlayChapterMusic(2);
    EXPECT_EQ(Incoming().Clip(), tracks["Audio/BGM_L2_Armillary"]);
    EXPECT_EQ(Incoming().Volume(), 0.0f);
    // Half the fade is an angle of 45 degrees, a factor of 0.707 for both decks: 0.3 becomes about
    // 0.212 and 0.34 about 0.240.
    audio.AdvanceCrossfade(1.45 / 2.0);
    EXPECT_NEAR(Incoming().Volume(), std::sin(std::numbers::pi / 4) * 0.3, 1e-6);
    EXPECT_NEAR(Outgoing().Volume(), std::cos(std::numbers::pi / 4) * 0.34, 1e-6);
    audio.AdvanceCrossfade(1.45 / 2.0);
    EXPECT_FALSE(audio.IsCrossfading());
    EXPECT_FLOAT_EQ(Incoming().Volume(), 0.3f);
    EXPECT_EQ(Outgoing().Volume(), 0.0f);
    EXPECT_FALSE(Outgoing().IsPlaying());
}

// One row of the table: the chapter passed in, then the mode, resource and title expected for it.
struct ModeCase {
    int Chapter;
    int Mode;
    const char* Resource;
    const char* Title;
};

class ChapterModes : public Playback, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ChapterModes, ChapterIndexSelectsScaleTrackAndTitle) {
    const ModeCase c = GetParam();
    audio.Initialize();
    audio.PlayChapterMusic(c.Chapter);
    EXPECT_EQ(audio.CurrentModeIndex(), c.Mode);
    EXPECT_EQ(audio.CurrentBgmKey(), c.Resource);
    EXPECT_EQ(audio.CurrentTrackTitle(), c.Title);
    EXPECT_EQ(requests.back(), c.Resource);
    // Indexed by the expected mode, which the check above has already compared with the engine's
    // own.
    const auto& scale = TangAudioEngine::ChapterScalesHz[c.Mode];
    // The first step clip is rebuilt from the mode's first note (spot-check against a fresh build).
    EXPECT_EQ(audio.ModeKeyedClips().StepClips[0]->Samples,
              TangAudioEngine::SynthesizeMarbleStepWithJadeHarmonic(scale[0], 0.17).Samples);
}

// The mode is the chapter limited to 1 to 5, minus one: -3 and 0 give 0, 4 gives 3, and 9 gives 4.
// The INT_MIN row catches code that subtracts before limiting, which would overflow.
INSTANTIATE_TEST_SUITE_P(Table, ChapterModes,
                         ::testing::Values(ModeCase{-3, 0, "Audio/BGM_L1_Penglai", "蓬莱鹤影"},
                                           ModeCase{0, 0, "Audio/BGM_L1_Penglai", "蓬莱鹤影"},
                                           ModeCase{1, 0, "Audio/BGM_L1_Penglai", "蓬莱鹤影"},
                                           ModeCase{2, 1, "Audio/BGM_L2_Armillary", "璇玑星海"},
                                           ModeCase{4, 3, "Audio/BGM_L4_Guanghan", "广寒玉镜"},
                                           ModeCase{5, 4, "Audio/BGM_L5_Taiji", "太极鸿蒙"},
                                           ModeCase{9, 4, "Audio/BGM_L5_Taiji", "太极鸿蒙"},
                                           ModeCase{INT_MIN, 0, "Audio/BGM_L1_Penglai", "蓬莱鹤影"}));

TEST_F(Playback, PrologueThenChapterOneNeitherRebuildsNorRestarts) {
    // A track whose every frame has its own level shows where playback stands.
    std::vector<float> ramp(2 * 44100);
    // Both channels of frame f hold f / 44100, so a single output sample tells which frame was
    // played.
    for (int f = 0; f < 44100; ++f) {
        ramp[2 * f] = ramp[2 * f + 1] = static_cast<float>(f) / 44100.0f;
    }
    tracks["Audio/BGM_L1_Penglai"] =
        Qiluan::Engine::ShareClip(Qiluan::Engine::MakeAudioClip("penglai", 2, 44100, ramp));
    audio.Initialize();
    const AudioClipHandle step0 = audio.ModeKeyedClips().StepClips[0];
    audio.PlayChapterMusic(0);
    // Finishes the fade without rendering, so the track still stands at its first frame. The 1000
    // frames rendered next move it to frame 1000.
    RunFor(2.0);
    std::vector<float> out(2 * 1000);
    mixer.Render(out.data(), 1000);
    const bool deckA = audio.UsingDeckA();

    audio.PlayChapterMusic(1);
    EXPECT_EQ(audio.ModeKeyedClips().StepClips[0], step0) << "no rebuild: mode 0 was current";
    EXPECT_EQ(requests, (std::vector<std::string>{"Audio/BGM_MainMenu", "Audio/BGM_L1_Penglai"}));
    EXPECT_EQ(audio.UsingDeckA(), deckA) << "no deck flip";
    EXPECT_FALSE(audio.IsCrossfading());
    EXPECT_FLOAT_EQ(Incoming().Volume(), 0.3f);
    // The next frame should be number 1000: 0.3 * 1000 / 44100 is about 0.0068. A restarted track
    // would give 0.
    mixer.Render(out.data(), 1);
    EXPECT_FLOAT_EQ(out[0], 0.3f * 1000.0f / 44100.0f) << "the track plays on from where it was";
}

TEST_F(Playback, TitleMusicAlwaysRebuildsModeZero) {
    audio.Initialize();
    audio.PlayChapterMusic(3);
    EXPECT_EQ(audio.CurrentModeIndex(), 2);
    audio.PlayTitleMusic();
    EXPECT_EQ(audio.CurrentModeIndex(), 0);
    EXPECT_EQ(audio.CurrentTrackTitle(), "霓裳九天曲");
    // Holding the old clip keeps its memory in use, so the rebuilt clip cannot get the same
    // address and the pointer comparison is reliable.
    const AudioClipHandle before = audio.ModeKeyedClips().VictoryClip;
    audio.PlayTitleMusic(); // same track: no reload, but the set is built afresh anyway
    EXPECT_NE(audio.ModeKeyedClips().VictoryClip, before);
    // The title at the start, chapter 3, then the title again; the repeated title request adds no
    // fourth entry.
    EXPECT_EQ(requests.size(), 3u);
}

TEST_F(Playback, MutingMidFadeSilencesBothDecksWhileTheFadeCompletes) {
    tracks["Audio/BGM_L3_Dunhuang"] = Track("dunhuang");
    audio.Initialize();
    RunFor(2.0);
    audio.PlayChapterMusic(3);
    // Roughly a third of the 1.45 s fade, so both decks are audible when the mute arrives.
    RunFor(0.5);
    audio.ToggleMute();
    EXPECT_TRUE(audio.IsMuted());
    EXPECT_TRUE(audio.DeckA().IsMuted());
    EXPECT_TRUE(audio.DeckB().IsMuted());
    EXPECT_TRUE(audio.EffectSource().IsMuted());
    EXPECT_TRUE(audio.IsCrossfading());

    // Both decks are silent from the next buffer on (after the one-buffer declick ramp).
    std::vector<float> out(2 * 1024);
    // The first buffer holds the ramp down to silence; the second overwrites it, and only that one
    // is checked.
    mixer.Render(out.data(), 1024);
    mixer.Render(out.data(), 1024);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));

    // With the 0.5 s before the mute this makes 2 s, so the fade ends while still muted.
    RunFor(1.5);
    EXPECT_FALSE(audio.IsCrossfading());
    EXPECT_FLOAT_EQ(Incoming().Volume(), 0.3f);
    EXPECT_TRUE(Incoming().IsPlaying()) << "the music ran on silently";

    audio.ToggleMute();
    EXPECT_FALSE(Incoming().IsMuted());
    mixer.Render(out.data(), 1024);
    mixer.Render(out.data(), 1024);
    // Left sample of the buffer's last frame, well after the ramp up: 0.05 * 0.3 = 0.015.
    EXPECT_NEAR(out[2 * 1023], 0.05f * 0.3f, 1e-6f) << "the new track at its target volume";
}

TEST_F(Playback, OneShotsMissedWhileMutedAreNotReplayed) {
    audio.Initialize();
    audio.SetMuted(true);
    audio.PlayVictory();
    audio.PlayFootstep(3);
    audio.PlayUiClick();
    // The count is still zero, so muted events are dropped at the call rather than started
    // silently or queued for later.
    EXPECT_EQ(audio.EffectSource().OneShotCount(), 0u);
    audio.SetMuted(false);
    EXPECT_EQ(audio.EffectSource().OneShotCount(), 0u);
    std::vector<float> out(2 * 1024);
    mixer.Render(out.data(), 1024);
    EXPECT_EQ(mixer.ActiveVoices(), 1) << "only the music deck sounds";
    // Shows that effects work again after unmuting, so the zero counts above are due to the mute.
    audio.PlayBlocked();
    EXPECT_EQ(audio.EffectSource().OneShotCount(), 1u);
}

// Clip is a function rather than a handle, so the expected clip is read from the engine when the
// row is checked.
struct EffectCase {
    const char* What;
    std::function<void(TangAudioEngine&)> Play;
    std::function<AudioClipHandle(const TangAudioEngine&)> Clip;
    float Volume;
};

TEST_F(Playback, EachEventPlaysItsClipAtItsVolume) {
    audio.Initialize();
    const auto keyed = [](const TangAudioEngine& a) {
        return a.ModeKeyedClips();
    };
    const auto fixed = [](const TangAudioEngine& a) {
        return a.FixedClips();
    };
    // Indices wrap by magnitude over the clips: with five step clips 7 picks 2 and -6 picks 1. The
    // magnitude of INT_MIN does not fit in an int; taken as 2147483648 it leaves 3.
    const std::vector<EffectCase> cases{
        {"ui click", [](auto& a) { a.PlayUiClick(); }, [&](auto& a) { return fixed(a).UiClickClip; }, 0.34f},
        {"ui drawer", [](auto& a) { a.PlayUiDrawer(); }, [&](auto& a) { return fixed(a).UiDrawerClip; },
         0.30f},
        {"footstep 7", [](auto& a) { a.PlayFootstep(7); }, [&](auto& a) { return keyed(a).StepClips[2]; },
         0.24f},
        {"footstep -6", [](auto& a) { a.PlayFootstep(-6); }, [&](auto& a) { return keyed(a).StepClips[1]; },
         0.24f},
        {"footstep INT_MIN", [](auto& a) { a.PlayFootstep(INT_MIN); },
         [&](auto& a) { return keyed(a).StepClips[3]; }, 0.24f},
        {"mechanism 6", [](auto& a) { a.PlayMechanismMove(6); },
         [&](auto& a) { return keyed(a).WheelClips[0]; }, 0.46f},
        {"mechanism -1", [](auto& a) { a.PlayMechanismMove(-1); },
         [&](auto& a) { return keyed(a).WheelClips[1]; }, 0.46f},
        {"mechanism INT_MIN", [](auto& a) { a.PlayMechanismMove(INT_MIN); },
         [&](auto& a) { return keyed(a).WheelClips[2]; }, 0.46f},
        {"blocked", [](auto& a) { a.PlayBlocked(); }, [&](auto& a) { return fixed(a).BlockedClip; }, 0.40f},
        {"optical", [](auto& a) { a.PlayOpticalAlign(); }, [&](auto& a) { return keyed(a).OpticalClip; },
         0.42f},
        {"altar seal", [](auto& a) { a.PlaySealActivate(true); },
         [&](auto& a) { return keyed(a).AltarSealClip; }, 0.54f},
        {"toggle seal", [](auto& a) { a.PlaySealActivate(false); },
         [&](auto& a) { return keyed(a).ToggleSealClip; }, 0.44f},
        {"portal", [](auto& a) { a.PlayPortalWarp(); }, [&](auto& a) { return fixed(a).PortalClip; }, 0.46f},
        {"victory", [](auto& a) { a.PlayVictory(); }, [&](auto& a) { return keyed(a).VictoryClip; }, 0.62f},
    };
    uint64_t count = 0;
    for (const EffectCase& c : cases) {
        c.Play(audio);
        // The count must rise by exactly one per event, which rules out an event that plays
        // nothing or plays twice.
        EXPECT_EQ(audio.EffectSource().OneShotCount(), ++count) << c.What;
        EXPECT_EQ(audio.EffectSource().LastOneShotClip(), c.Clip(audio)) << c.What;
        EXPECT_FLOAT_EQ(audio.EffectSource().LastOneShotVolume(), c.Volume) << c.What;
    }
}

TEST_F(Playback, FailedLoadThenAnotherTrackFadesFromTheDrone) {
    audio.Initialize();
    RunFor(2.0);
    const AudioClipHandle drone = audio.FixedClips().FallbackAmbientClip;
    ASSERT_EQ(Incoming().Clip(), drone);

    // Asking for the missing title track again does not retry the load.
    audio.PlayTitleMusic();
    // The title key is already current even though its load failed, so the list still holds only
    // the first request.
    EXPECT_EQ(requests.size(), 1u);

    tracks["Audio/BGM_L4_Guanghan"] = Track("guanghan");
    audio.PlayChapterMusic(4);
    EXPECT_EQ(Incoming().Clip(), tracks["Audio/BGM_L4_Guanghan"]);
    EXPECT_EQ(Outgoing().Clip(), drone);
    EXPECT_TRUE(Outgoing().IsPlaying());
    // Mid-fade, the drone is at about cos(43 degrees) * 0.34 = 0.25. The 0.8 s that follow bring
    // the total to 1.5 s, past the end of the fade.
    RunFor(0.7);
    EXPECT_GT(Outgoing().Volume(), 0.0f);
    EXPECT_LT(Outgoing().Volume(), 0.34f);
    RunFor(0.8);
    EXPECT_FALSE(Outgoing().IsPlaying());
    EXPECT_FLOAT_EQ(Incoming().Volume(), 0.3f);
}

// The browser fetches the music after the first frame: the title asked for its track before the file was
// there, and must change to it once it is, at the title's own volume.
TEST_F(Playback, ATrackThatArrivesLateReplacesTheDroneOnlyWhileTheDroneStandsInForIt) {
    audio.Initialize();
    RunFor(2.0);
    const AudioClipHandle drone = audio.FixedClips().FallbackAmbientClip;
    const float titleVolume = Incoming().Volume();
    ASSERT_TRUE(audio.PlayingFallbackMusic());

    audio.RetryMissingMusic(); // still missing: the drone plays on, no fade restarts it
    EXPECT_EQ(Incoming().Clip(), drone);
    EXPECT_FALSE(audio.IsCrossfading());

    tracks["Audio/BGM_MainMenu"] = Track("title");
    audio.RetryMissingMusic();
    EXPECT_FALSE(audio.PlayingFallbackMusic());
    EXPECT_EQ(Incoming().Clip(), tracks["Audio/BGM_MainMenu"]);
    EXPECT_EQ(Outgoing().Clip(), drone);
    RunFor(2.0);
    EXPECT_FLOAT_EQ(Incoming().Volume(), titleVolume);
    EXPECT_FALSE(Outgoing().IsPlaying());

    // A track that plays is never reloaded or restarted.
    const size_t loads = requests.size();
    audio.RetryMissingMusic();
    EXPECT_EQ(requests.size(), loads);
    EXPECT_FALSE(audio.IsCrossfading());
}

// A track whose file is damaged past its first blocks: the decoder gives up after them.
class BreaksOffDecoder : public Qiluan::Engine::AudioStreamDecoder {
public:
    int Channels() const override { return 2; }
    int SampleRate() const override { return 44100; }
    int64_t TotalFrames() const override { return 100 * 44100; }
    int Read(float* out, int maxFrames) override {
        if (_left <= 0) {
            return -1;
        }
        const int n = std::min(maxFrames, _left);
        std::fill(out, out + 2 * n, 0.05f);
        _left -= n;
        return n;
    }
    bool Rewind() override { return true; }

private:
    int _left = 4096;
};

TEST_F(Playback, ATrackThatBreaksOffMidWayGivesWayToTheDroneOnce) {
    Qiluan::Engine::AudioClip broken;
    broken.Name = "broken";
    broken.Channels = 2;
    broken.SampleRate = 44100;
    broken.FrameCount = 100 * 44100;
    broken.Streamed = true;
    broken.Stream = std::make_shared<Qiluan::Engine::AudioStream>(std::make_unique<BreaksOffDecoder>(), true);
    tracks["Audio/BGM_L4_Guanghan"] = Qiluan::Engine::ShareClip(std::move(broken));
    audio.Initialize();
    audio.PlayChapterMusic(4);
    RunFor(2.0);
    const float chapterVolume = Incoming().Volume();
    ASSERT_EQ(Incoming().Clip(), tracks["Audio/BGM_L4_Guanghan"]);
    ASSERT_TRUE(Incoming().Clip()->Stream->Failed()); // its first ring already reached the damage

    EXPECT_TRUE(audio.FallBackIfMusicBroke());
    EXPECT_TRUE(audio.PlayingFallbackMusic());
    EXPECT_EQ(Incoming().Clip(), audio.FixedClips().FallbackAmbientClip);
    RunFor(2.0);
    EXPECT_FLOAT_EQ(Incoming().Volume(), chapterVolume);
    EXPECT_FALSE(audio.FallBackIfMusicBroke());

    // A healthy track that follows plays as usual.
    tracks["Audio/BGM_L5_Taiji"] = Track("taiji");
    audio.PlayChapterMusic(5);
    EXPECT_FALSE(audio.PlayingFallbackMusic());
    EXPECT_FALSE(audio.FallBackIfMusicBroke());
}

TEST_F(Playback, InterruptedFadeContinuesFromWhereItStood) {
    tracks["Audio/BGM_L2_Armillary"] = Track("a");
    tracks["Audio/BGM_L3_Dunhuang"] = Track("b");
    audio.Initialize();
    RunFor(2.0);
    audio.PlayChapterMusic(2);
    // 0.5 s into the fade the sine is about 0.516, so the new track has reached roughly 0.155 of
    // its 0.3.
    audio.AdvanceCrossfade(0.5);
    const float reached = Incoming().Volume();
    // Takes the address because Incoming() will name the other deck after the next track change.
    const AudioSource* wasIncoming = &Incoming();
    ASSERT_GT(reached, 0.0f);

    audio.PlayChapterMusic(3);
    EXPECT_EQ(&Outgoing(), wasIncoming) << "the deck that was fading in now fades out";
    EXPECT_EQ(Incoming().Volume(), 0.0f);
    EXPECT_EQ(Incoming().Clip(), tracks["Audio/BGM_L3_Dunhuang"]);
    EXPECT_FLOAT_EQ(Outgoing().Volume(), reached) << "no jump at the hand-over";
    // The second fade starts from the volume reached, not from 0.3: half way through, the deck
    // stands at 0.707 * 0.155, about 0.11.
    audio.AdvanceCrossfade(1.45 / 2.0);
    EXPECT_NEAR(Outgoing().Volume(), std::cos(std::numbers::pi / 4) * reached, 1e-6);
    RunFor(1.0);
    EXPECT_FALSE(Outgoing().IsPlaying());
}

// Before Initialize the sources do not exist, yet the calls still leave state behind: the mute and
// the music key are kept.
TEST_F(Playback, CallsBeforeInitializeAreSilentNotFatal) {
    audio.PlayVictory();
    audio.PlayFootstep(2);
    audio.ToggleMute();
    audio.PlayChapterMusic(2); // no fallback clip yet: takes the key, plays nothing
    audio.AdvanceCrossfade(Frame);
    EXPECT_FALSE(audio.EffectSource().IsValid());
    EXPECT_FALSE(audio.IsCrossfading());
    EXPECT_EQ(audio.CurrentBgmKey(), "Audio/BGM_L2_Armillary");

    // The mute chosen early holds once the sources exist.
    audio.Initialize();
    EXPECT_TRUE(audio.EffectSource().IsMuted());
    EXPECT_TRUE(audio.DeckA().IsMuted());
    EXPECT_TRUE(audio.DeckB().IsMuted());
}

TEST_F(Playback, RebuildReleasesOldClipsEvenWhileOneIsStillSounding) {
    audio.Initialize();
    // A weak pointer watches the clip without keeping it alive, so it expires once the engine and
    // the mixer have both let go.
    std::weak_ptr<const Qiluan::Engine::AudioClip> oldVictory = audio.ModeKeyedClips().VictoryClip;
    audio.PlayVictory();
    std::vector<float> out(2 * 1024);
    // Starts the voice, so the mixer is in the middle of the clip when the rebuild replaces it.
    mixer.Render(out.data(), 1024);
    audio.RebuildModeKeyedSfx(3);
    EXPECT_FALSE(oldVictory.expired()) << "the cascade finishes rather than being cut";
    // 150 buffers of 1024 are 153600 frames, more than the 141120 of the victory clip, so the
    // voice has run out before Collect() is called.
    for (int i = 0; i < 150; ++i) {
        mixer.Render(out.data(), 1024);
    }
    mixer.Collect();
    EXPECT_TRUE(oldVictory.expired());
}

// Start-up clips synthesized ahead on another thread give the same engine as synthesizing them in
// Initialize, and the title's rebuilds of mode 0 reuse them; other modes are still synthesized.
TEST_F(Playback, StartupClipsBuiltOnAnotherThreadMatchAndServeModeZero) {
    std::future<Qiluan::Audio::TangStartupClips> ahead =
        std::async(std::launch::async, &TangAudioEngine::BuildStartupClips);
    Qiluan::Audio::TangStartupClips clips = ahead.get();
    const AudioClipHandle victoryAhead = clips.ModeZero.VictoryClip;
    audio.Initialize(std::move(clips));

    AudioMixer otherMixer{44100};
    TangAudioEngine reference(otherMixer, [](const std::string&) { return AudioClipHandle{}; });
    reference.Initialize();
    const auto a = audio.ModeKeyedClips();
    const auto b = reference.ModeKeyedClips();
    EXPECT_EQ(a.VictoryClip->Samples, b.VictoryClip->Samples);
    EXPECT_EQ(a.StepClips[2]->Samples, b.StepClips[2]->Samples);
    EXPECT_EQ(audio.FixedClips().FallbackAmbientClip->Samples,
              reference.FixedClips().FallbackAmbientClip->Samples);
    EXPECT_EQ(audio.CurrentTrackTitle(), "霓裳九天曲");
    EXPECT_EQ(a.VictoryClip, victoryAhead);

    audio.PlayChapterMusic(3);
    EXPECT_EQ(audio.CurrentModeIndex(), 2);
    EXPECT_NE(audio.ModeKeyedClips().VictoryClip, victoryAhead);
    audio.PlayTitleMusic();
    EXPECT_EQ(audio.ModeKeyedClips().VictoryClip, victoryAhead);
}

} // namespace
