#include "engine/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace Qiluan::Engine;

// Samples are interleaved stereo, so the buffer holds two floats per frame.
AudioClipHandle Clip(int frames, int rate) {
    return ShareClip(MakeAudioClip("c", 2, rate, std::vector<float>(static_cast<size_t>(frames) * 2, 0.1f)));
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old value is copied before setenv runs, because setenv may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv(name)) {
            _old = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // An empty optional means the variable was unset, which differs from being set to an empty
        // string.
        if (_old) {
            setenv(_name.c_str(), _old->c_str(), 1);
        } else {
            unsetenv(_name.c_str());
        }
    }

private:
    std::string _name;
    std::optional<std::string> _old;
};

TEST(NullAudioDevice, AdvancesVoicesInRealTimeWithoutOutput) {
    AudioMixer mixer;
    auto device = OpenAudioDevice(mixer, {.ForceNull = true, .PreferredRate = 48000});
    ASSERT_TRUE(device->IsNull());
    EXPECT_EQ(mixer.OutputRate(), 48000);

    AudioSource source = mixer.CreateSource();
    source.SetClip(Clip(24000, 48000)); // half a second
    source.Play();
    device->Pump(0.25);
    EXPECT_TRUE(source.IsPlaying());
    // The two pumps give 12000 and then 14400 frames, so the 24000-frame clip ends inside the
    // second.
    device->Pump(0.3);
    EXPECT_FALSE(source.IsPlaying()) << "the clip's time has passed even though nothing was heard";
    EXPECT_EQ(mixer.RenderedFrames(), static_cast<uint64_t>(0.55 * 48000));
}

TEST(NullAudioDevice, LongStallDoesNotPileUpWork) {
    AudioMixer mixer;
    auto device = OpenAudioDevice(mixer, {.ForceNull = true});
    // An hour at 48000 Hz would be 172,800,000 frames; the bound below allows at most one second's
    // worth.
    device->Pump(3600.0);
    EXPECT_LE(mixer.RenderedFrames(), 48000u);
}

TEST(AudioDevice, UnknownDriverFallsBackToSilence) {
    // Must precede OpenAudioDevice, which is when the driver is chosen. As the first local it is
    // also destroyed last, after the device has closed.
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    AudioMixer mixer;
    auto device = OpenAudioDevice(mixer);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsNull());
    EXPECT_NE(device->Description().find("null"), std::string::npos);
    AudioSource source = mixer.CreateSource();
    source.PlayOneShot(Clip(100, 48000));
    device->Pump(1.0 / 60.0);
}

TEST(AudioDevice, DummyDriverRunsTheCallback) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    AudioMixer mixer;
    auto device = OpenAudioDevice(mixer, {.BufferFrames = 512});
    if (device->IsNull()) {
        GTEST_SKIP() << "SDL dummy audio driver unavailable: " << device->Description();
    }
    EXPECT_TRUE(device->SampleRate() == 44100 || device->SampleRate() == 48000) << device->SampleRate();
    EXPECT_EQ(mixer.OutputRate(), device->SampleRate());
    AudioSource source = mixer.CreateSource();
    source.SetClip(Clip(4800, 48000));
    source.SetLoop(true);
    source.Play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The callback advances the count on its own, so the loop waits for four 512-frame buffers but
    // gives up after two seconds rather than hang.
    while (mixer.RenderedFrames() < 2048 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        device->Pump(0.005);
    }
    EXPECT_GE(mixer.RenderedFrames(), 2048u);
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    device.reset(); // closes while the callback may be running
}

// A paused device pulls nothing from the mixer: the music stands where it was while the app is away, and
// goes on from there when it comes back.
TEST(AudioDevice, PausedDevicesMixNothing) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    for (const bool forceNull : {true, false}) {
        SCOPED_TRACE(forceNull ? "null device" : "SDL dummy device");
        AudioMixer mixer;
        auto device = OpenAudioDevice(mixer, {.ForceNull = forceNull, .BufferFrames = 256});
        if (!forceNull && device->IsNull()) {
            GTEST_SKIP() << "SDL dummy audio driver unavailable: " << device->Description();
        }
        AudioSource source = mixer.CreateSource();
        source.SetClip(Clip(4800, 48000));
        source.SetLoop(true);
        source.Play();
        device->SetPaused(true);
        EXPECT_TRUE(device->Paused());
        // A callback already running when the pause came may still finish its buffer.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const uint64_t atPause = mixer.RenderedFrames();
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            device->Pump(0.005);
        }
        EXPECT_EQ(mixer.RenderedFrames(), atPause);
        device->SetPaused(false);
        EXPECT_FALSE(device->Paused());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (mixer.RenderedFrames() <= atPause && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            device->Pump(0.005);
        }
        EXPECT_GT(mixer.RenderedFrames(), atPause);
        source.Stop();
        device.reset();
    }
}

// Quitting stops the device without SDL's drain: from the moment StopForExit returns the callback never
// runs again, so the mixer can be destroyed at once, and the device is left to the process's end. Run in a
// process of its own, as the game does it just before exiting (the dummy driver has one device only).
TEST(AudioDevice, StoppingForExitEndsTheCallbackAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto quitEarly = [] {
        auto mixer = std::make_unique<AudioMixer>();
        auto device = OpenAudioDevice(*mixer, {.BufferFrames = 256});
        if (device->IsNull()) {
            std::exit(0); // nothing to stop here
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (mixer->RenderedFrames() < 512 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (mixer->RenderedFrames() < 512) {
            std::exit(3); // the callback never ran
        }
        device->StopForExit();
        const uint64_t atStop = mixer->RenderedFrames();
        std::this_thread::sleep_for(std::chrono::milliseconds(40)); // several 256-frame buffers
        if (mixer->RenderedFrames() != atStop) {
            std::exit(4); // the callback ran after the stop
        }
        device.reset();
        mixer.reset(); // under ASan a callback after this is a use after free, and fails the exit code
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::exit(0);
    };
    EXPECT_EXIT(quitEarly(), ::testing::ExitedWithCode(0), "");
}

TEST(AudioDevice, MainThreadDrivesSourcesWhileTheCallbackMixes) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    AudioMixer mixer;
    auto device = OpenAudioDevice(mixer, {.BufferFrames = 256});
    if (device->IsNull()) {
        GTEST_SKIP() << "SDL dummy audio driver unavailable: " << device->Description();
    }
    // A weak pointer observes the clip without keeping it alive, so it expires once the last
    // handle is gone.
    std::weak_ptr<const AudioClip> watch;
    {
        AudioSource music = mixer.CreateSource();
        AudioSource effects = mixer.CreateSource();
        AudioClipHandle blip = Clip(300, 44100);
        watch = blip;
        music.SetClip(Clip(9000, 44100));
        music.SetLoop(true);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        // The different periods make volume, mute, play and stop meet in changing combinations
        // while the callback mixes.
        for (int frame = 0; std::chrono::steady_clock::now() < until; ++frame) {
            effects.PlayOneShot(blip, 0.5f);
            music.SetVolume(static_cast<float>(frame % 10) / 10.0f);
            music.SetMute(frame % 7 == 0);
            if (frame % 5 == 0) {
                music.Play();
            }
            if (frame % 11 == 0) {
                effects.Stop();
            }
            device->Pump(0.002);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_GT(mixer.RenderedFrames(), 0u);
    }
    // Sources are gone: their voices fade out and every clip comes back to this thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Pump has to keep running here, since finished clips are handed back to this thread and
    // released there.
    while (!watch.expired() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        device->Pump(0.005);
    }
    EXPECT_TRUE(watch.expired());
    device.reset();
}

} // namespace
