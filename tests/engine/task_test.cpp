/*
 * Exercises the coroutine tasks a component starts: when their steps run, what resumes them, and
 * how they end by finishing, being stopped or losing their owner. Small coroutines append numbers
 * to a log or bump counters, and Frame plays one whole frame, so the state after n frames shows
 * which steps have run. The last test checks the clock alone, without a scene.
 */
#include "TestSupport.h"

#include "engine/Scene.h"

#include <vector>

using namespace Qiluan::Engine;

namespace {

class Host : public Component {};

Task Counter(std::vector<int>& log) {
    log.push_back(1);
    co_await NextFrame{};
    log.push_back(2);
    co_await NextFrame{};
    log.push_back(3);
}

// The log is held by reference and must outlive the task, while the duration is copied into the
// coroutine frame.
Task GameWait(std::vector<int>& log, double seconds) {
    log.push_back(0);
    co_await WaitSeconds{seconds};
    log.push_back(1);
}

Task RealWait(std::vector<int>& log, double seconds) {
    log.push_back(0);
    co_await WaitRealtime{seconds};
    log.push_back(1);
}

Task Child(std::vector<int>& log) {
    log.push_back(10);
    co_await NextFrame{};
    log.push_back(11);
}

Task Parent(std::vector<int>& log) {
    log.push_back(1);
    co_await Child(log);
    log.push_back(2);
}

// Flags its destruction so a test can see the coroutine frame really went away.
struct Guard {
    bool* Flag;
    ~Guard() { *Flag = true; }
};

// It has no end of its own, so the flag can only be set when the suspended frame is destroyed from
// outside, which also destroys the local guard.
Task Forever(bool& destroyed, int& steps) {
    Guard g{&destroyed};
    for (;;) {
        ++steps;
        co_await NextFrame{};
    }
}

} // namespace

class TaskTest : public ::testing::Test {
protected:
    // The clock moves first so that waits see the new time, and destruction comes last so that the
    // earlier phases still find their objects.
    void Frame(double dt = 0.1) {
        time.Advance(dt);
        scene.RunUpdate(time.DeltaTime);
        scene.RunTasks();
        scene.RunLateUpdate(time.DeltaTime);
        scene.FlushDestroyed();
    }
    std::vector<int> log; // outlives the scene and so every task frame that refers to it
    Time time;
    Scene scene{time};
    // Members initialise in declaration order, so the scene and its clock already exist here.
    Host& host = scene.CreateObject("host").AddComponent<Host>();
};

TEST_F(TaskTest, FirstStepRunsInsideStartTaskAndOneStepPerFrameFollows) {
    const TaskHandle h = host.StartTask(Counter(log));
    EXPECT_EQ(log, (std::vector<int>{1}));
    EXPECT_TRUE(host.IsTaskRunning(h));
    Frame();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    Frame();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(host.IsTaskRunning(h));
    EXPECT_EQ(scene.Tasks().RunningCount(), 0u);
}

TEST_F(TaskTest, TaskStartedDuringTheTaskPhaseWaitsForTheNextFrame) {
    // NextFrame awaited inside the frame it was started in must not resume in that same phase.
    time.Advance(0.1);
    host.StartTask(Counter(log));
    // Only the task phase runs, as if the task had been started earlier in this same frame.
    scene.RunTasks();
    EXPECT_EQ(log, (std::vector<int>{1}));
}

TEST_F(TaskTest, GameTimeWaitsFollowTimeScaleAndRealTimeWaitsDoNot) {
    // These locals die before the fixture's scene, so both tasks must have finished by the end of
    // the test.
    std::vector<int> game, real;
    host.StartTask(GameWait(game, 0.25));
    host.StartTask(RealWait(real, 0.25));
    time.TimeScale = 0.0f; // paused game clock
    for (int i = 0; i < 5; ++i) {
        Frame(0.1);
    }
    EXPECT_EQ(game, (std::vector<int>{0}));
    // Five frames add 0.5 s of real time, past the 0.25 s wait, while game time stood still.
    EXPECT_EQ(real, (std::vector<int>{0, 1}));
    time.TimeScale = 1.0f;
    Frame(0.1);
    Frame(0.1);
    // Two frames at normal speed give 0.2 s of game time, still short of 0.25 s.
    EXPECT_EQ(game, (std::vector<int>{0}));
    Frame(0.1); // 0.3 s of game time have passed
    EXPECT_EQ(game, (std::vector<int>{0, 1}));
}

TEST_F(TaskTest, WaitOfZeroStillYieldsAFrame) {
    // The wait is already over when awaited; without a forced suspension, 1 would be logged before
    // StartTask returns.
    host.StartTask(GameWait(log, 0.0));
    EXPECT_EQ(log, (std::vector<int>{0}));
    Frame();
    EXPECT_EQ(log, (std::vector<int>{0, 1}));
}

TEST_F(TaskTest, AwaitedSubTaskRunsImmediatelyAndResumesTheParentWhenDone) {
    host.StartTask(Parent(log));
    EXPECT_EQ(log, (std::vector<int>{1, 10}));
    Frame();
    // The child's last step and the parent's next one share a frame, so returning to the parent
    // costs no extra frame.
    EXPECT_EQ(log, (std::vector<int>{1, 10, 11, 2}));
}

TEST_F(TaskTest, DestroyingTheOwnerStopsAndFreesItsTasks) {
    bool destroyed = false;
    int steps = 0;
    host.StartTask(Forever(destroyed, steps));
    Frame();
    // One step ran inside StartTask and one in the frame.
    EXPECT_EQ(steps, 2);
    scene.Destroy(host.Owner());
    EXPECT_FALSE(destroyed); // still alive until the end of the frame
    Frame();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene.Tasks().RunningCount(), 0u);
}

TEST_F(TaskTest, StopTaskEndsOnlyThatTask) {
    bool d1 = false, d2 = false;
    int s1 = 0, s2 = 0;
    const TaskHandle h1 = host.StartTask(Forever(d1, s1));
    host.StartTask(Forever(d2, s2));
    host.StopTask(h1);
    // Stopping frees the coroutine frame at once, without waiting for the end of the frame.
    EXPECT_TRUE(d1);
    EXPECT_FALSE(d2);
    Frame();
    EXPECT_EQ(s1, 1);
    EXPECT_EQ(s2, 2);
    host.StopAllTasks(); // its frame points at this test's locals
    EXPECT_TRUE(d2);
}

TEST_F(TaskTest, TaskThatDestroysItsOwnObjectFinishesItsStep) {
    int after = 0;
    // State comes in through parameters, which are kept in the coroutine frame; captures would
    // live in the lambda object instead.
    auto selfDestruct = [](Host& h, int& after) -> Task {
        co_await NextFrame{};
        h.GetScene().Destroy(h.Owner());
        ++after; // the frame is still valid here: destruction waits for the end of the frame
        co_await NextFrame{};
        ++after;
    };
    host.StartTask(selfDestruct(host, after));
    Frame();
    EXPECT_EQ(after, 1);
    // The first frame's flush removed the host and its task, so the second increment never runs,
    // and the host reference must not be used any more.
    Frame();
    EXPECT_EQ(after, 1);
}

TEST_F(TaskTest, WaitUntilResumesOnTheFirstFrameThePredicateHolds) {
    bool open = false;
    auto gate = [](bool& open, std::vector<int>& log) -> Task {
        log.push_back(0);
        co_await WaitUntil{[&open] {
            return open;
        }};
        log.push_back(1);
    };
    host.StartTask(gate(open, log));
    Frame();
    Frame();
    EXPECT_EQ(log, (std::vector<int>{0}));
    open = true;
    Frame();
    EXPECT_EQ(log, (std::vector<int>{0, 1}));
}

TEST(TimeClock, StallsClampTheDeltasButNotTheWallClock) {
    Time t;
    t.TimeScale = 0.5f;
    t.Advance(1.0 / 60.0);
    EXPECT_EQ(t.FrameCount, 1);
    EXPECT_NEAR(t.DeltaTime, 1.0f / 120.0f, 1e-7f);
    t.Advance(5.0); // five seconds in the background
    EXPECT_FLOAT_EQ(t.RealDeltaTime, t.MaxDeltaTime);
    // The delta is clamped first and scaled afterwards, so half speed gives half the maximum.
    EXPECT_FLOAT_EQ(t.DeltaTime, t.MaxDeltaTime * 0.5f);
    EXPECT_NEAR(t.RealTime, 5.0 + 1.0 / 60.0, 1e-9);
    t.Advance(-1.0); // a clock going backwards counts as no time
    EXPECT_EQ(t.RealDeltaTime, 0.0f);
}
