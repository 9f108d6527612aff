#include "TestSupport.h"

#include "engine/Camera.h"
#include "engine/Scene.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Qiluan::Engine;

namespace {

struct Journal {
    std::vector<std::string> Lines;
};

class Recorder : public Component {
public:
    Recorder(Journal& j, std::string tag) : _j(j), _tag(std::move(tag)) {}
    void Awake() override { _j.Lines.push_back(_tag + ":awake"); }
    void Update(float) override { _j.Lines.push_back(_tag + ":update"); }
    void LateUpdate(float) override { _j.Lines.push_back(_tag + ":late"); }
    void OnDestroy() override { _j.Lines.push_back(_tag + ":destroy"); }

private:
    Journal& _j;
    std::string _tag;
};

// Creates another object from inside Update, which must not update until the next frame.
class Spawner : public Component {
public:
    explicit Spawner(Journal& j) : _j(j) {}
    void Update(float) override {
        if (!_done) {
            _done = true;
            GetScene().CreateObject("spawned").AddComponent<Recorder>(_j, "spawned");
        }
    }

private:
    Journal& _j;
    bool _done = false;
};

// Misbehaves on its way out: adds components to its own object and creates a child under it.
class Clinger : public Component {
public:
    explicit Clinger(Journal& j) : _j(j) {}
    void OnDestroy() override {
        for (int i = 0; i < 8; ++i) {
            Owner().AddComponent<Recorder>(_j, "late" + std::to_string(i));
        }
        GetScene().CreateObject("orphan", &GetTransform()).AddComponent<Recorder>(_j, "orphan");
    }

private:
    Journal& _j;
};

} // namespace

class SceneTest : public ::testing::Test {
protected:
    void Frame() {
        time.Advance(1.0 / 60.0);
        scene.RunUpdate(time.DeltaTime);
        scene.RunTasks();
        scene.RunLateUpdate(time.DeltaTime);
        scene.FlushDestroyed();
    }
    Journal journal; // outlives the scene, whose teardown still reports OnDestroy
    Time time;
    Scene scene{time};
};

TEST_F(SceneTest, DestructionWaitsForTheEndOfTheFrameAndHandlesReportGone) {
    GameObject& parent = scene.CreateObject("parent");
    GameObject& child = scene.CreateObject("child", &parent.GetTransform());
    child.AddComponent<Recorder>(journal, "child");
    const GameObjectHandle ph = parent.Handle(), ch = child.Handle();
    ComponentRef<Recorder> ref(child.GetComponent<Recorder>());

    scene.Destroy(parent);
    // Still there for the rest of this frame, flagged, and skipped by name lookups.
    EXPECT_EQ(scene.Get(ch), &child);
    EXPECT_TRUE(child.IsDestroyPending());
    EXPECT_EQ(scene.Find("child"), nullptr);
    EXPECT_TRUE(ref);

    scene.FlushDestroyed();
    EXPECT_EQ(scene.Get(ph), nullptr);
    EXPECT_EQ(scene.Get(ch), nullptr);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(scene.ObjectCount(), 0u);
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"child:awake", "child:destroy"}));

    // A reused slot must not revive an old handle.
    GameObject& fresh = scene.CreateObject("fresh");
    EXPECT_EQ(fresh.Handle().Index == ph.Index || fresh.Handle().Index == ch.Index, true);
    EXPECT_EQ(scene.Get(ph), nullptr);
    EXPECT_EQ(scene.Get(ch), nullptr);
    EXPECT_EQ(scene.Get(fresh.Handle()), &fresh);
}

TEST_F(SceneTest, PhasesRunInOrderAndSkipInactiveObjects) {
    GameObject& a = scene.CreateObject("a");
    a.AddComponent<Recorder>(journal, "a");
    GameObject& b = scene.CreateObject("b");
    b.AddComponent<Recorder>(journal, "b");
    b.SetActive(false);
    journal.Lines.clear();
    Frame();
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"a:update", "a:late"}));
}

TEST_F(SceneTest, ObjectsCreatedDuringUpdateStartNextFrame) {
    scene.CreateObject("spawner").AddComponent<Spawner>(journal);
    Frame();
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"spawned:awake", "spawned:late"}));
    journal.Lines.clear();
    Frame();
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"spawned:update", "spawned:late"}));
}

TEST_F(SceneTest, DestroyingOneComponentKeepsTheObject) {
    GameObject& o = scene.CreateObject("o");
    Recorder& r = o.AddComponent<Recorder>(journal, "r");
    ComponentRef<Recorder> ref(&r);
    scene.Destroy(r);
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr); // pending components are no longer found
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(scene.Get(o.Handle()), &o);
    EXPECT_EQ(journal.Lines.back(), "r:destroy");
}

// What an OnDestroy adds to a dying object dies with it: no use of a reallocated component list, and no
// child left pointing at its freed parent.
TEST_F(SceneTest, WhatOnDestroyAddsToADyingObjectGoesWithIt) {
    GameObject& o = scene.CreateObject("o");
    o.AddComponent<Clinger>(journal);
    const GameObjectHandle handle = o.Handle();
    scene.Destroy(o);
    Frame();
    EXPECT_EQ(scene.Get(handle), nullptr);
    EXPECT_EQ(scene.Find("orphan"), nullptr);
    Frame(); // would update the orphan through its freed parent
    EXPECT_EQ(std::count(journal.Lines.begin(), journal.Lines.end(), "orphan:update"), 0);
    EXPECT_EQ(std::count(journal.Lines.begin(), journal.Lines.end(), "orphan:destroy"), 1);
}

TEST_F(SceneTest, MainCameraFallsBackWhenTheChosenOneIsDestroyed) {
    EXPECT_EQ(scene.MainCamera(), nullptr);
    Camera& first = scene.CreateObject("first").AddComponent<Camera>();
    GameObject& secondObj = scene.CreateObject("second");
    Camera& second = secondObj.AddComponent<Camera>();
    scene.SetMainCamera(&second);
    EXPECT_EQ(scene.MainCamera(), &second);
    scene.Destroy(secondObj);
    Frame();
    EXPECT_EQ(scene.MainCamera(), &first);
}
