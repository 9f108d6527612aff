// The walker: edge timing, the optical jump, facing, the portal warp and interruption.
#include "gameplay/NodeView.h"
#include "gameplay/ProtagonistController.h"

#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <map>

namespace Qiluan::Gameplay::Testing {
namespace {

using Core::EdgeKind;
using Core::GraphEdge;
using Core::Int3;

class Walker : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            AddTile(i, glm::vec3(static_cast<float>(i), 0.0f, 0.0f));
        }
        AddTile(7, {2.0f, -1.0f, 2.0f}); // optically behind (1,0,1) relative to tile 1
        Engine::GameObject& obj = scene.CreateObject("Hero");
        Engine::GameObject& visual = scene.CreateObject("Visual", &obj.GetTransform());
        Engine::GameObject& halo = scene.CreateObject("Halo", &visual.GetTransform());
        Engine::GameObject& ribbons = scene.CreateObject("Ribbons", &visual.GetTransform());
        hero = &obj.AddComponent<ProtagonistController>();
        hero->Init(visual.GetTransform(), halo.GetTransform(), ribbons.GetTransform());
        visualRoot = &visual.GetTransform();
        haloT = &halo.GetTransform();
        hero->SnapToNode(tiles[0]);
    }
    void AddTile(int id, glm::vec3 pos) {
        Engine::GameObject& obj = scene.CreateObject("Node_" + std::to_string(id));
        obj.GetTransform().SetLocalPosition(pos);
        auto& view = obj.AddComponent<NodeView>();
        Core::NodeDef def;
        def.Id = id;
        view.Init(def);
        tiles[id] = &view;
    }
    void Frame(float dt = 1.0f / 60.0f) {
        engine.GetTime().Advance(dt);
        engine.RunScenePhases();
    }
    ProtagonistController::NodeLookup Lookup() {
        return [this](int32_t id) -> NodeView* {
            auto it = tiles.find(id);
            return it != tiles.end() ? it->second : nullptr;
        };
    }

    Engine::Engine engine;
    // Bound from the engine member, so the engine must stay declared above it: members are
    // initialised in declaration order.
    Engine::Scene& scene = engine.GetScene();
    std::map<int, NodeView*> tiles;
    ProtagonistController* hero = nullptr;
    Engine::Transform* visualRoot = nullptr;
    Engine::Transform* haloT = nullptr;
};

// Pins the callback order per edge: footstep, the tile being left, then the tile reached. Tile 1
// is logged twice because it ends the first edge and begins the second.
TEST_F(Walker, EachEdgeTakesOneOverMoveSpeedAndCallbacksComeInOrder) {
    std::vector<std::string> log;
    std::vector<GraphEdge> path{{0, 1, EdgeKind::Physical, 0, Int3::Right},
                                {1, 2, EdgeKind::Physical, 0, Int3::Right}};
    // Gives the clock a 1/60 s delta before the walk starts, since the first step already runs
    // inside WalkPath.
    Frame();
    hero->WalkPath(
        path, Lookup(), [&](int i) { log.push_back("foot " + std::to_string(i)); }, nullptr,
        [&] { log.push_back("done"); },
        [&](NodeView& v) { log.push_back("tile " + std::to_string(v.NodeId)); });
    EXPECT_TRUE(hero->IsWalking());
    ASSERT_EQ(log.size(), 2u) << "the first step runs inside the call";
    // Starts at one because the WalkPath call counts as the first frame. An edge lasts 1/4.4 =
    // 0.227 s, or 14 steps of 1/60 s, so movement fills frames 1-14 and 15-28 and the end is seen
    // in frame 29.
    int frames = 1;
    while (hero->IsWalking() && frames < 200) {
        Frame();
        ++frames;
    }
    const std::vector<std::string> expected{"foot 0", "tile 0", "tile 1", "foot 1",
                                            "tile 1", "tile 2", "done"};
    EXPECT_EQ(log, expected);
    // 1/4.4 s per edge at 60 fps: 14 movement frames each, arrival in the frame after.
    EXPECT_EQ(frames, 29);
    EXPECT_EQ(hero->GetTransform().Position(), tiles[2]->GetWalkSurfaceWorldPos());
    EXPECT_EQ(hero->CurrentNodeView(), tiles[2]);

    // One over 0.1 would be 10 s; the expected 2 s shows that the duration is capped for very slow
    // speeds.
    hero->MoveSpeed = 0.1f;
    EXPECT_FLOAT_EQ(hero->EdgeDuration(), 2.0f);
}

TEST_F(Walker, OpticalEdgeJumpsOnceAtTheFarSeamEvenInALongFrame) {
    const GraphEdge optical{1, 7, EdgeKind::OpticalIllusion, 1, Int3::Forward};
    hero->SnapToNode(tiles[1]);
    // The second dt, 0.3 s, is longer than the whole 0.227 s edge, so a single frame passes both
    // the seam and the end. The crossing must still be reported exactly once.
    for (float dt : {1.0f / 60.0f, 0.3f}) {
        hero->SnapToNode(tiles[1]);
        std::vector<glm::vec3> crossings;
        glm::vec3 firstAfter{0.0f};
        hero->WalkPath(
            {optical}, Lookup(), nullptr, [&](glm::vec3 seam) { crossings.push_back(seam); }, nullptr,
            nullptr);
        bool sawSecondHalf = false;
        while (hero->IsWalking()) {
            Frame(dt);
            // Latches the position of the first frame after the crossing. Later frames lie nearer
            // the end and would hide a jump that came a frame late.
            if (!crossings.empty() && !sawSecondHalf) {
                sawSecondHalf = true;
                firstAfter = hero->GetTransform().Position();
            }
        }
        ASSERT_EQ(crossings.size(), 1u);
        // The far seam is half a tile before the centre of tile 7, measured back along the +z
        // step.
        const glm::vec3 seamB = tiles[7]->GetWalkSurfaceWorldPos() - glm::vec3(0, 0, 0.5f);
        EXPECT_NEAR(glm::distance(crossings[0], seamB), 0.0f, 1e-5f);
        // In the jump's frame she is already on the far half, between seamB and the end.
        EXPECT_LT(glm::distance(firstAfter, tiles[7]->GetWalkSurfaceWorldPos()), 0.5f + 1e-4f);
        EXPECT_EQ(hero->GetTransform().Position(), tiles[7]->GetWalkSurfaceWorldPos());
    }
}

TEST_F(Walker, FacingFollowsHorizontalStepsOnly) {
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(ProtagonistController::FacingForStep({0, 0, 1}), glm::quat(1, 0, 0, 0))),
                1.0f, 1e-6f);
    const glm::quat right = ProtagonistController::FacingForStep({1, 0, 0});
    EXPECT_NEAR(glm::distance(right * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(ProtagonistController::FacingForStep({0, 1, 0}), glm::quat(1, 0, 0, 0))),
                1.0f, 1e-6f);

    // No frame is run in this test: the facing is already set by the step that runs inside
    // WalkPath.
    hero->WalkPath({{0, 1, EdgeKind::Physical, 0, Int3::Right}}, Lookup(), nullptr, nullptr, nullptr,
                   nullptr);
    EXPECT_NEAR(glm::distance(visualRoot->Rotation() * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    // A vertical step longer than 0.1 resets the facing; the tiny one keeps it.
    hero->WalkPath({{1, 2, EdgeKind::Stair, 0, Int3::Up}}, Lookup(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(std::abs(glm::dot(visualRoot->Rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);
}

TEST_F(Walker, WarpSquashesJumpsAndStretchesBackThenIdleFollowsTheTile) {
    bool done = false;
    hero->PlayPortalWarpEffect(tiles[3], [&] { done = true; });
    float thinnest = 1.0f;
    int frames = 0;
    while (hero->IsWalking() && frames < 100) {
        Frame();
        // Keeps the smallest width met on the way, as the squash is over again by the time the
        // loop ends. The final scale must be exactly 1, so no rounding remains from the stretch.
        thinnest = std::min(thinnest, visualRoot->LocalScale().x);
        ++frames;
    }
    EXPECT_TRUE(done);
    EXPECT_NEAR(thinnest, 0.02f, 0.02f);
    EXPECT_EQ(visualRoot->LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(hero->CurrentNodeView(), tiles[3]);
    // Idle: she rides along when her tile moves, and the halo turns 16 degrees a second.
    tiles[3]->GetTransform().SetLocalPosition({3, 2, 0});
    Frame();
    EXPECT_EQ(hero->GetTransform().Position(), tiles[3]->GetWalkSurfaceWorldPos());
    // The root sits exactly on the tile while the visual child may be up to 0.033 off in height,
    // so the idle offset must stay out of the root's position.
    EXPECT_NEAR(std::abs(visualRoot->LocalPosition().y), 0.0f, 0.033f);
    EXPECT_NEAR(haloT->LocalEulerAngles().x, -8.0f, 0.01f);
}

TEST_F(Walker, SnapInterruptsAWalkWithoutPendingCallbacks) {
    int completed = 0;
    hero->WalkPath(
        {{0, 1, EdgeKind::Physical, 0, Int3::Right}}, Lookup(), nullptr, nullptr, [&] { ++completed; },
        nullptr);
    Frame();
    hero->SnapToNode(tiles[2]);
    EXPECT_FALSE(hero->IsWalking());
    // Sixty frames are a full second, over four times the length of the edge, so a walk that
    // survived the snap would have called back by now.
    for (int i = 0; i < 60; ++i) {
        Frame();
    }
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(hero->GetTransform().Position(), tiles[2]->GetWalkSurfaceWorldPos());

    // An empty path completes inside the call; a path of missing views completes without moving.
    hero->WalkPath(
        {}, Lookup(), nullptr, nullptr, [&] { ++completed; }, nullptr);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(hero->IsWalking());
    // Neither id has a view, so the walk is over before WalkPath returns and the callback has run
    // without a single frame.
    hero->WalkPath(
        {{40, 41, EdgeKind::Physical, 0, Int3::Right}}, Lookup(), nullptr, nullptr, [&] { ++completed; },
        nullptr);
    EXPECT_EQ(completed, 2);
}

} // namespace
} // namespace Qiluan::Gameplay::Testing
