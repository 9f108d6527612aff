#include "TestSupport.h"

#include "engine/App.h"
#include "engine/FrameParts.h"
#include "engine/InputScript.h"
#include "engine/Lifecycle.h"
#include "engine/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Qiluan::Engine;
using Qiluan::Engine::Testing::TempDir;

namespace {

// Counts what the app's frames reach: updates, a real-time wait and the sound output.
struct Counts {
    int Updates = 0;
    bool RealtimeWaitDone = false;
    double RealtimeWaitDoneAt = -1.0;
    int Pumps = 0;
    std::vector<bool> AudioPauses;
};

Task WaitHalfASecond(Counts& counts, const Time& time) {
    co_await WaitRealtime{0.5};
    counts.RealtimeWaitDone = true;
    counts.RealtimeWaitDoneAt = time.RealTime;
}

class Probe : public Component {
public:
    explicit Probe(Counts& counts) : _counts(counts) {}
    void Awake() override { StartTask(WaitHalfASecond(_counts, GetScene().GetTime())); }
    void Update(float) override { ++_counts.Updates; }

private:
    Counts& _counts;
};

struct RecordingAudio : FrameAudio {
    Counts& C;
    explicit RecordingAudio(Counts& c) : C(c) {}
    void Pump(double) override { ++C.Pumps; }
    void SetPaused(bool paused) override { C.AudioPauses.push_back(paused); }
};

AppConfig NullApp(const TempDir& dir, const std::string& script = {}) {
    AppConfig config;
    config.Backend = RenderBackend::Null;
    config.FixedDeltaTime = 0.1;
    config.DataDir = dir.Path().string();
    config.ScriptPath = script;
    return config;
}

std::string WriteScript(const TempDir& dir, const std::string& text) {
    const auto path = dir.Path() / "lifecycle.script";
    std::ofstream(path) << text;
    return path.string();
}

} // namespace

// Reasons are held one by one; listeners hear only the app's pause and resume, in the order added, and one
// may remove itself or another while they are being told.
TEST(Lifecycle, ReasonsStackAndListenersHearOnlyTheChanges) {
    AppLifecycle life;
    std::vector<std::string> heard;
    AppLifecycle::ListenerId second = 0;
    const AppLifecycle::ListenerId first = life.AddListener([&](bool paused) {
        heard.push_back(std::string("first ") + (paused ? "pause" : "resume"));
        life.RemoveListener(second); // the second is not told any more, not even this time
    });
    second = life.AddListener([&](bool) { heard.push_back("second"); });

    struct Case {
        PauseReason Reason;
        bool Active;
        std::optional<bool> Change;
    };
    const Case cases[] = {
        {PauseReason::Minimised, false, std::nullopt}, // clearing what was never set
        {PauseReason::Background, true, true},
        {PauseReason::Minimised, true, std::nullopt},   // already paused
        {PauseReason::Background, false, std::nullopt}, // still minimised
        {PauseReason::Minimised, false, false},
        {PauseReason::FocusLost, true, true},
        {PauseReason::FocusLost, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<bool> change = life.SetReason(c.Reason, c.Active);
        EXPECT_EQ(change, c.Change);
        if (change) {
            life.Notify(*change);
        }
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"first pause", "first resume", "first pause"}));
    EXPECT_TRUE(life.Paused());
    life.RemoveListener(first);
    EXPECT_EQ(life.ListenerCount(), 0u);
}

// In the background nothing runs that uses time: no updates, no tasks, no sound; game and real time stand
// still while the frames (and the script's own wall clock) go on, and the app comes back where it left.
TEST(Lifecycle, BackgroundFreezesTimeTasksUpdatesAndSound) {
    TempDir dir;
    const std::string script = WriteScript(dir, "frames 2\nbackground\nwait 5\nforeground\n");
    App app(NullApp(dir, script));
    ASSERT_TRUE(app.Ok()) << app.Error();
    Counts counts;
    RecordingAudio audio(counts);
    app.SetAudio(&audio);
    app.GetEngine().GetScene().CreateObject("probe").AddComponent<Probe>(counts);
    std::vector<bool> heard;
    app.AddPauseListener([&](bool paused) { heard.push_back(paused); });

    const Time& time = app.GetEngine().GetTime();
    while (!app.Paused() && time.FrameCount < 20) {
        app.RunFrame();
    }
    ASSERT_TRUE(app.Paused());
    const double realAtPause = time.RealTime;
    const double gameAtPause = time.GameTime;
    const int updatesAtPause = counts.Updates;
    const int pumpsAtPause = counts.Pumps;
    while (app.Paused() && time.FrameCount < 200) {
        app.RunFrame();
    }
    ASSERT_FALSE(app.Paused()) << "the script's wait must end in the background";
    // About 50 paused frames of 0.1 s went by on the wall clock, none on the game's clocks.
    EXPECT_GE(time.WallTime, 5.0);
    // The frame that came back began while still paused: it runs, but with no time in it.
    EXPECT_DOUBLE_EQ(time.GameTime, gameAtPause);
    EXPECT_DOUBLE_EQ(time.RealTime, realAtPause);
    EXPECT_EQ(counts.Updates, updatesAtPause + 1);
    EXPECT_EQ(counts.Pumps, pumpsAtPause + 1);
    EXPECT_FALSE(counts.RealtimeWaitDone) << "a half-second wait ran out in the background";
    EXPECT_EQ(counts.AudioPauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));

    for (int i = 0; i < 10 && !counts.RealtimeWaitDone; ++i) {
        app.RunFrame();
    }
    EXPECT_TRUE(counts.RealtimeWaitDone);
    EXPECT_NEAR(counts.RealtimeWaitDoneAt, 0.5, 0.11) << "the wait counts foreground time only";
}

// A listener saves on the way out; the settings are flushed after every listener has run (the OS may end a
// paused app without warning), and a press held when the app left is released.
TEST(Lifecycle, PauseReleasesInputAndFlushesWhatListenersWrote) {
    TempDir dir;
    App app(NullApp(dir));
    ASSERT_TRUE(app.Ok()) << app.Error();
    Engine& engine = app.GetEngine();
    app.AddPauseListener([&](bool paused) {
        if (paused) {
            engine.GetSettings().SetInt("SavedOnPause", 7);
        }
    });
    app.QueueInput({InputEvent::Kind::MouseDown, {10.0f, 10.0f}});
    app.RunFrame();
    ASSERT_TRUE(engine.GetInput().GetMouseButton(MouseButton::Primary));

    app.EnterBackground();
    EXPECT_FALSE(engine.GetInput().GetMouseButton(MouseButton::Primary));
    EXPECT_FALSE(engine.GetSettings().Dirty());
    Log log(LogLevel::Silent);
    Settings reread(dir.Path() / "settings.json", log);
    EXPECT_EQ(reread.GetInt("SavedOnPause", 0), 7);

    // Input given while paused never reaches the scene, nor stays held on return.
    app.QueueInput({InputEvent::Kind::MouseDown, {20.0f, 20.0f}});
    app.RunFrame();
    app.EnterForeground();
    app.RunFrame();
    EXPECT_FALSE(engine.GetInput().GetMouseButton(MouseButton::Primary));
}

// The background and foreground lines of a script, and their refusals.
TEST(Lifecycle, ScriptLinesForTheBackground) {
    const ParsedScript good = ParseInputScript("background\nwait 1\nforeground # back\n");
    ASSERT_TRUE(good.Errors.empty());
    ASSERT_EQ(good.Commands.size(), 3u);
    EXPECT_EQ(good.Commands[0].Type, ScriptCommand::Kind::Background);
    EXPECT_EQ(good.Commands[2].Type, ScriptCommand::Kind::Foreground);

    const ParsedScript bad = ParseInputScript("background now\nforeground 2\n");
    ASSERT_EQ(bad.Errors.size(), 2u);
    EXPECT_EQ(bad.Errors[0], "line 1: bad arguments for 'background': needs nothing after it, got 1 word");

    // Each change is a frame of its own, taken once.
    InputScriptPlayer player(good.Commands);
    player.Step(0.0);
    EXPECT_EQ(player.TakeBackgroundRequest(), std::optional<bool>(true));
    EXPECT_EQ(player.TakeBackgroundRequest(), std::nullopt);
    player.Step(0.5); // the wait starts here
    EXPECT_EQ(player.TakeBackgroundRequest(), std::nullopt);
    player.Step(1.4);
    EXPECT_EQ(player.TakeBackgroundRequest(), std::nullopt);
    player.Step(1.5);
    EXPECT_EQ(player.TakeBackgroundRequest(), std::optional<bool>(false));
    EXPECT_TRUE(player.Finished());
}
