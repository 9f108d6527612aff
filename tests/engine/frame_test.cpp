#include "TestSupport.h"

#include "engine/App.h"
#include "engine/FrameParts.h"
#include "engine/Input.h"
#include "engine/Overlay.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Qiluan::Engine;
using Qiluan::Engine::Testing::TempDir;

namespace {

using Steps = std::vector<std::string>;

struct Recorder : FrameInterface, FrameAudio {
    Steps& Seen;
    bool SawQueuedPress = false;
    explicit Recorder(Steps& seen) : Seen(seen) {}
    void HandlePointer(const Input& input) override {
        SawQueuedPress = SawQueuedPress || input.GetMouseButtonDown(MouseButton::Primary);
        Seen.push_back("pointer");
    }
    void LayoutAndDraw(glm::vec2 size, float, OverlayBatch&) override {
        Seen.push_back(size.x > 0.0f && size.y > 0.0f ? "layout" : "layout without a screen size");
    }
    void Pump(double realDelta) override { Seen.push_back(realDelta > 0.0 ? "audio" : "audio without time"); }
};

Task EveryFrame(Steps& seen) {
    for (;;) {
        co_await NextFrame{};
        seen.push_back("task");
    }
}

class Probe : public Component {
public:
    explicit Probe(Steps& seen) : _seen(seen) {}
    void Awake() override { StartTask(EveryFrame(_seen)); }
    void Update(float) override { _seen.push_back("update"); }
    void LateUpdate(float) override { _seen.push_back("late"); }

private:
    Steps& _seen;
};

AppConfig NullApp(const TempDir& dir) {
    AppConfig config;
    config.Backend = RenderBackend::Null;
    config.FixedDeltaTime = 1.0 / 60.0;
    config.DataDir = dir.Path().string();
    return config;
}

} // namespace

// The frame's steps run in one fixed order whatever order the parts were set in.
TEST(Frame, StepsRunInTheirFixedOrder) {
    TempDir dir;
    App app(NullApp(dir));
    ASSERT_TRUE(app.Ok()) << app.Error();
    Steps seen;
    Recorder parts(seen);
    app.SetAudio(&parts); // set in the "wrong" order on purpose
    app.SetInterface(&parts);
    app.GetEngine().GetScene().CreateObject("Probe").AddComponent<Probe>(seen);
    ASSERT_TRUE(app.RunFrame());
    seen.clear();
    app.GetEngine().MainThread().Post([&seen] { seen.push_back("queue"); });
    ASSERT_TRUE(app.RunFrame());
    EXPECT_EQ(seen, (Steps{"queue", "pointer", "update", "task", "late", "layout", "audio"}));
}

TEST(Frame, QueuedInputReachesTheInterfaceInTheSameFrameAndEmptySlotsAreSkipped) {
    TempDir dir;
    App app(NullApp(dir));
    ASSERT_TRUE(app.Ok()) << app.Error();
    Steps seen;
    Recorder parts(seen);
    app.SetInterface(&parts);
    InputEvent press{InputEvent::Kind::MouseDown, {10.0f, 10.0f}};
    app.QueueInput(press);
    ASSERT_TRUE(app.RunFrame());
    EXPECT_TRUE(parts.SawQueuedPress);
    EXPECT_EQ(seen, (Steps{"pointer", "layout"}));

    app.SetInterface(nullptr);
    seen.clear();
    ASSERT_TRUE(app.RunFrame());
    EXPECT_TRUE(seen.empty());
}
