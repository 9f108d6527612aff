/*
 * Checks the mixer's sound sample by sample, without a device: a test creates sources, queues
 * play, stop and volume changes, then calls Render and inspects the interleaved stereo result.
 * Clips are constant levels or ramps, so the expected value at a frame follows from simple
 * arithmetic. Source state such as IsPlaying is read on the calling side, while voices advance
 * only as frames are rendered. Collect completes the cycle: it forwards commands that did not fit
 * the ring and lets go of clips whose voices have ended. The offline tests drive the same mixer in
 * fixed blocks.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/audio/OfflineRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace {

using namespace Qiluan::Engine;

// A constant-level stereo clip: easy to predict once mixed.
AudioClipHandle ConstantClip(int frames, float value, int rate = 48000, int channels = 2) {
    // The cast comes first so the product is computed as size_t rather than int.
    return ShareClip(MakeAudioClip("const", channels, rate,
                                   std::vector<float>(static_cast<size_t>(frames) * channels, value)));
}

// A ramp 0 … 0.4 on both channels: shows position and resampling; two of them stay below the limiter.
AudioClipHandle RampClip(int frames, int rate) {
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        // Frame i holds 0.4 * i / frames, so a value in the output tells which clip frame was
        // read: 0.2 is the halfway point.
        samples[2 * i] = samples[2 * i + 1] = 0.4f * static_cast<float>(i) / frames;
    }
    return ShareClip(MakeAudioClip("ramp", 2, rate, std::move(samples)));
}

// In the returned buffer, frame f has its left sample at 2 * f and its right sample at 2 * f + 1.
std::vector<float> Render(AudioMixer& mixer, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    mixer.Render(out.data(), frames);
    return out;
}

// Returns -1 for a silent or empty buffer. The comparison with zero is exact, so even the faintest
// end of a fade counts as sound.
int LastNonZeroFrame(const std::vector<float>& stereo) {
    for (int f = static_cast<int>(stereo.size() / 2) - 1; f >= 0; --f) {
        if (stereo[2 * f] != 0.0f || stereo[2 * f + 1] != 0.0f) {
            return f;
        }
    }
    return -1;
}

TEST(AudioMixer, OneShotsOnOneSourceOverlapAndAdd) {
    AudioMixer mixer(48000);
    AudioSource source = mixer.CreateSource();
    const AudioClipHandle clip = ConstantClip(4800, 0.1f);
    source.PlayOneShot(clip, 1.0f);
    source.PlayOneShot(clip, 0.5f);
    // The sum is 0.1 * 1.0 + 0.1 * 0.5 = 0.15. Index 1999 is the right sample of frame 999, the
    // last one rendered.
    const std::vector<float> out = Render(mixer, 1000);
    EXPECT_NEAR(out[0], 0.15f, 1e-6f);
    EXPECT_NEAR(out[1999], 0.15f, 1e-6f);
    EXPECT_EQ(mixer.ActiveVoices(), 2);
    EXPECT_EQ(source.OneShotCount(), 2u);
    EXPECT_FALSE(source.IsPlaying()) << "one-shots are not the source's main clip";

    // Both end with the clip; the mixer then holds no voice.
    Render(mixer, 4000);
    // 5000 frames have now been rendered, past the clips' 4800.
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(AudioMixer, MainClipEndsUnlessLooping) {
    AudioMixer mixer(48000);
    AudioSource once = mixer.CreateSource();
    AudioSource looped = mixer.CreateSource();
    once.SetClip(RampClip(100, 48000));
    looped.SetClip(RampClip(100, 48000));
    looped.SetLoop(true);
    once.Play();
    looped.Play();
    EXPECT_TRUE(once.IsPlaying());
    EXPECT_TRUE(looped.IsPlaying());

    // The temporary buffer lives until the end of this statement, long enough for Render to write
    // into it; the samples themselves are not needed.
    mixer.Render(std::vector<float>(2 * 250).data(), 250);
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_TRUE(looped.IsPlaying());

    // The looped ramp wraps seamlessly: frame 250 of the output is frame 50 of the clip.
    once.Stop();
    // The looped clip has wrapped twice: 250 - 2 * 100 = 50, and 0.4 * 50 / 100 = 0.2.
    const std::vector<float> out = Render(mixer, 10);
    EXPECT_NEAR(out[0], 0.2f, 1e-6f);
    // IsPlaying turns false as soon as Stop is called, before a render has faded the voice out.
    looped.Stop();
    EXPECT_FALSE(looped.IsPlaying());
}

TEST(AudioMixer, PlayRestartsFromTheBeginningAndStopFadesOutWithoutClick) {
    AudioMixer mixer(48000);
    AudioSource source = mixer.CreateSource();
    source.SetClip(ConstantClip(48000, 0.5f));
    source.Play();
    Render(mixer, 1000);
    source.Stop();
    const std::vector<float> out = Render(mixer, 1000);
    // A short fade, not a jump to zero.
    EXPECT_GT(out[0], 0.45f);
    // Halfway through the fade the 0.5 level should be near 0.25, so 0.3 leaves some margin. One
    // frame past the fade it must be exactly zero.
    EXPECT_LT(out[2 * (AudioMixer::DeclickFrames / 2)], 0.3f);
    EXPECT_EQ(out[2 * (AudioMixer::DeclickFrames + 1)], 0.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(AudioMixer, MuteSilencesButKeepsPosition) {
    AudioMixer mixer(48000);
    AudioSource source = mixer.CreateSource();
    source.SetClip(RampClip(48000, 48000));
    source.SetMute(true);
    source.Play();
    // The clip advances 1024 frames here although nothing is heard, which the position check at
    // the end relies on.
    const std::vector<float> muted = Render(mixer, 1024);
    EXPECT_TRUE(std::all_of(muted.begin(), muted.end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(source.IsPlaying());

    source.SetMute(false);
    Render(mixer, 1024); // the unmute is ramped over one buffer
    // Two renders of 1024 frames have passed, so this single frame is clip frame 2048, about
    // 0.01707 on the ramp.
    const std::vector<float> out = Render(mixer, 1);
    EXPECT_NEAR(out[0], 0.4f * 2048.0f / 48000.0f, 1e-6f)
        << "resumes where it had got to, not from the start";
}

TEST(AudioMixer, VolumeScalesAndIsRampedAcrossOneBuffer) {
    AudioMixer mixer(48000);
    AudioSource source = mixer.CreateSource();
    source.SetClip(ConstantClip(48000, 0.8f));
    source.SetVolume(0.5f);
    source.Play();
    // A volume set before Play applies from the first frame without a ramp: 0.8 * 0.5 = 0.4
    // throughout.
    std::vector<float> out = Render(mixer, 256);
    EXPECT_FLOAT_EQ(out[0], 0.4f);
    EXPECT_FLOAT_EQ(out[511], 0.4f);

    source.SetVolume(0.25f);
    // The gain moves from the old volume to the new one within this buffer, so the first frame
    // lies between 0.4 and 0.2 and the last one has reached 0.2.
    out = Render(mixer, 256);
    EXPECT_GT(out[0], 0.2f);
    EXPECT_LT(out[0], 0.4f);
    EXPECT_FLOAT_EQ(out[511], 0.2f);

    // Out-of-range volumes are clamped rather than passed through.
    source.SetVolume(7.0f);
    EXPECT_EQ(source.Volume(), 1.0f);
    // NaN fails every ordered comparison, so a plain range check could let it through; here it has
    // to become silence.
    source.SetVolume(std::nanf(""));
    EXPECT_EQ(source.Volume(), 0.0f);
}

// One pair of sample rates in Hz. The pairs used below cover upsampling, downsampling and equal
// rates.
struct ResampleCase {
    int ClipRate;
    int OutputRate;
};

class AudioMixerResampling : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(AudioMixerResampling, ClipLastsItsDurationAtAnyOutputRate) {
    const ResampleCase c = GetParam();
    AudioMixer mixer(c.OutputRate);
    AudioSource source = mixer.CreateSource();
    source.SetClip(RampClip(c.ClipRate / 2, c.ClipRate)); // half a second, starting at 0
    source.Play();
    // One second is twice the clip's length, so the second half shows whether the voice really
    // ended.
    std::vector<float> out = RenderOffline(mixer, 1.0, 512);
    // For 44100 to 48000, 22050 clip frames become 24000 output frames, the last being 23999. One
    // frame of slack allows for rounding where the rates do not divide evenly.
    const int expected = c.OutputRate / 2;
    EXPECT_NEAR(LastNonZeroFrame(out), expected - 1, 1);
    // Linear interpolation: the quarter-second frame reads the quarter of the ramp.
    EXPECT_NEAR(out[2 * (c.OutputRate / 4)], 0.2f, 1.0f / c.ClipRate);
    EXPECT_FALSE(source.IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Rates, AudioMixerResampling,
                         ::testing::Values(ResampleCase{44100, 48000}, ResampleCase{48000, 44100},
                                           ResampleCase{22050, 48000}, ResampleCase{44100, 44100}));

TEST(AudioMixer, ClipThatEndsLoudIsFadedOverItsLastFramesButLoopsAreNot) {
    AudioMixer mixer(48000);
    AudioSource once = mixer.CreateSource();
    once.PlayOneShot(ConstantClip(2048, 0.5f));
    std::vector<float> out = Render(mixer, 2048);
    // The fade starts from full level at this frame and is down to at most one step, 0.5 /
    // TailFadeFrames, at the clip's last frame without reaching zero.
    EXPECT_FLOAT_EQ(out[2 * (2048 - AudioMixer::TailFadeFrames)], 0.5f);
    EXPECT_LT(out[2 * 2047], 0.5f / AudioMixer::TailFadeFrames + 1e-6f);
    EXPECT_GT(out[2 * 2047], 0.0f);

    AudioSource looped = mixer.CreateSource();
    looped.SetClip(ConstantClip(2048, 0.5f));
    looped.SetLoop(true);
    looped.Play();
    // The one-shot ended with the previous render, so only the loop is heard. Frames 2047 and 2048
    // lie on either side of the loop point and must both keep full level.
    out = Render(mixer, 4096);
    EXPECT_FLOAT_EQ(out[2 * 2047], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 2048], 0.5f);
}

TEST(AudioMixer, MonoClipsReachBothEars) {
    AudioMixer mixer(48000);
    AudioSource source = mixer.CreateSource();
    source.PlayOneShot(ConstantClip(100, 0.3f, 48000, 1));
    const std::vector<float> out = Render(mixer, 10);
    EXPECT_FLOAT_EQ(out[0], 0.3f);
    EXPECT_FLOAT_EQ(out[1], 0.3f);
}

TEST(AudioMixer, LimiterKeepsLoudSumsBelowFullScale) {
    AudioMixer mixer(48000);
    AudioSource source = mixer.CreateSource();
    const AudioClipHandle loud = ConstantClip(4800, 0.9f);
    // Six clips at 0.9 add up to 5.4. Holding that to 0.89 takes a gain of about 0.165, hence the
    // bound of 0.2 on the limiter gain.
    for (int i = 0; i < 6; ++i) {
        source.PlayOneShot(loud);
    }
    const std::vector<float> out = Render(mixer, 2048);
    // Folds the samples into their largest absolute value, so negative peaks would count too.
    const float peak = std::accumulate(out.begin(), out.end(), 0.0f,
                                       [](float m, float v) { return std::max(m, std::fabs(v)); });
    EXPECT_LE(peak, 0.89f + 1e-6f);
    EXPECT_LT(mixer.LimiterGain(), 0.2f);
}

TEST(AudioMixer, QuietMixPassesThroughUnchanged) {
    AudioMixer mixer(44100);
    AudioSource source = mixer.CreateSource();
    // The peak of 0.6 stays under the limiter and the clip's rate equals the mixer's, so the
    // samples must come out bit for bit, even at the end of this three-frame clip.
    std::vector<float> samples{0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f};
    source.PlayOneShot(ShareClip(MakeAudioClip("q", 2, 44100, samples)));
    const std::vector<float> out = Render(mixer, 3);
    EXPECT_EQ(out, samples);
}

TEST(AudioMixer, BadClipsAreIgnored) {
    AudioMixer mixer(48000);
    AudioSource source = mixer.CreateSource();
    AudioClip wrongCount = MakeAudioClip("bad", 2, 48000, {0.1f, 0.2f, 0.3f});
    // Five stereo frames would need ten samples but the clip has three, so accepting it would mean
    // reading past the buffer.
    wrongCount.FrameCount = 5;
    source.PlayOneShot(ShareClip(wrongCount));
    // The count is consistent here, ten frames of six channels; it is the channel layout that is
    // refused.
    source.PlayOneShot(ShareClip(MakeAudioClip("six", 6, 48000, std::vector<float>(60, 0.1f))));
    source.PlayOneShot(nullptr);
    source.SetClip(nullptr);
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    // A count of zero before any render shows that bad clips are turned away when they are
    // submitted.
    EXPECT_EQ(source.OneShotCount(), 0u);
    Render(mixer, 64);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(AudioMixer, NonFiniteSamplesNeverReachTheOutput) {
    AudioMixer mixer(48000);
    AudioSource source = mixer.CreateSource();
    // Frame 0 carries NaN on the left and infinity on the right, while frame 1 is ordinary. One
    // NaN would otherwise spread through every sum it enters.
    source.PlayOneShot(ShareClip(MakeAudioClip("nan", 2, 48000, {std::nanf(""), INFINITY, 0.1f, 0.1f})));
    const std::vector<float> out = Render(mixer, 2);
    for (float v : out) {
        EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(AudioMixer, CommandsBeyondTheRingAreKeptInOrder) {
    AudioMixer mixer(48000);
    AudioSource source = mixer.CreateSource();
    const AudioClipHandle silent = ConstantClip(1, 0.0f);
    for (int i = 0; i < 300; ++i) { // more than the command ring holds while nobody renders
        source.PlayOneShot(silent);
    }
    // With the ring already full, this stop and the one-shot after it must wait behind the earlier
    // commands.
    source.Stop();
    source.PlayOneShot(ConstantClip(300, 0.25f));
    // Rendering empties the ring, which makes room for the waiting commands. Without it the
    // Collect below would have nowhere to forward them.
    Render(mixer, 1);
    mixer.Collect(); // forwards what waited outside the ring
    const std::vector<float> out = Render(mixer, 256);
    // Had the last one-shot overtaken the stop, it would have been faded out by now.
    EXPECT_FLOAT_EQ(out[2 * 255], 0.25f);
    EXPECT_GE(mixer.DroppedVoices(), 1u) << "the voice limit caps a flood instead of failing";
}

TEST(AudioMixer, ReleasedSourceStopsItsSoundsAndFreesItsSlot) {
    AudioMixer mixer(48000);
    std::vector<AudioSource> sources;
    // Takes every slot, so the later CreateSource can succeed only if the released slot really
    // comes back.
    for (int i = 0; i < AudioMixer::MaxSources; ++i) {
        sources.push_back(mixer.CreateSource());
        ASSERT_TRUE(sources.back().IsValid());
    }
    EXPECT_FALSE(mixer.CreateSource().IsValid()) << "no slot left";

    sources[3].SetClip(ConstantClip(48000, 0.2f));
    sources[3].SetLoop(true);
    sources[3].Play();
    Render(mixer, 64);
    // Erasing assigns each later source over the one before it and destroys the last element, so
    // the looping source must be released through those assignments while the others stay usable.
    sources.erase(sources.begin() + 3);
    Render(mixer, 1024);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    AudioSource again = mixer.CreateSource();
    EXPECT_TRUE(again.IsValid());
    // The new source starts at default volume, not with what a previous owner of the slot had set.
    EXPECT_EQ(again.Volume(), 1.0f);
}

// A muted source released and its slot handed out again at once: the old voice fades out silent, not at
// the new source's full volume.
TEST(AudioMixer, AReusedSlotDoesNotUnmuteTheVoiceFadingOutOfIt) {
    AudioMixer mixer(48000);
    // Held by pointer so that the source can be released at a chosen moment, before the next one
    // is created.
    auto source = std::make_unique<AudioSource>(mixer.CreateSource());
    source->SetClip(ConstantClip(48000, 0.2f));
    source->SetLoop(true);
    source->SetMute(true);
    source->Play();
    Render(mixer, 256);
    // No render happens between this release and the next CreateSource, so the old voice still has
    // its fade ahead when the slot gets a new owner.
    source.reset();
    AudioSource next = mixer.CreateSource();
    ASSERT_TRUE(next.IsValid());
    const std::vector<float> out = Render(mixer, 512);
    // The clip's samples are all positive, so a leaking voice would raise the maximum above zero.
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

TEST(AudioMixer, DroppingTheClipHandleWhilePlayingIsSafe) {
    AudioMixer mixer(48000);
    AudioSource source = mixer.CreateSource();
    std::weak_ptr<const AudioClip> watch;
    {
        AudioClipHandle clip = ConstantClip(2000, 0.2f);
        watch = clip;
        source.PlayOneShot(clip);
    }
    // Clearing the main clip must leave the running one-shot alone.
    source.SetClip(nullptr);
    std::vector<float> out = Render(mixer, 1000);
    EXPECT_FLOAT_EQ(out[1999], 0.2f);
    EXPECT_FALSE(watch.expired()) << "the mixer keeps a playing clip alive";
    // The voice passes the end of its 2000-frame clip here, but the handle is checked after
    // Collect, which is where it is given back.
    Render(mixer, 2000);
    mixer.Collect();
    EXPECT_TRUE(watch.expired()) << "and gives it back once done";
}

TEST(OfflineRender, ScriptedBlocksSeeTheirStartTime) {
    // At 1000 Hz one frame is one millisecond, so a 250-frame block lasts exactly 0.25 s.
    AudioMixer mixer(1000);
    AudioSource source = mixer.CreateSource();
    const AudioClipHandle blip = ConstantClip(10, 0.5f, 1000);
    std::vector<double> starts;
    const std::vector<float> out = RenderOffline(mixer, 1.0, 250, [&](double t) {
        starts.push_back(t);
        // Comparing for equality works because multiples of 0.25 are exact in binary floating
        // point.
        if (t == 0.5) {
            source.PlayOneShot(blip);
        }
    });
    EXPECT_EQ(starts, (std::vector<double>{0.0, 0.25, 0.5, 0.75}));
    ASSERT_EQ(out.size(), 2000u);
    EXPECT_EQ(out[2 * 499], 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 500], 0.5f);
    // A clip queued at 0.5 s starts at the block's first frame and fills frames 500 to 509.
    EXPECT_EQ(LastNonZeroFrame(out), 509);
}

} // namespace
