// Pointer input through the real path: handle taps, secondary clicks, drags, tile taps and refusals.
#include "GameHarness.h"
#include "TestLevels.h"

#include <gtest/gtest.h>

namespace Qiluan::Gameplay::Testing {
namespace {

using Core::Int3;
using Core::NodeKind;

class WorkshopInput : public ::testing::Test {
protected:
    // A fresh game whose chapter 1 is `level`, playing it.
    void Load(Core::LevelDefinition level) {
        game = std::make_unique<GameHarness>(CatalogWith(1, std::move(level)));
        game->Controller->StartLevel(1, false);
        game->Frame();
    }
    void SetUp() override { Load(MakeWorkshopLevel()); }
    glm::vec2 Handle(int mechId) {
        auto p = game->ScreenPointForHandle(mechId);
        EXPECT_TRUE(p.has_value());
        return p.value_or(glm::vec2(0.0f));
    }
    glm::vec2 Tile(int nodeId) {
        auto p = game->ScreenPointForTile(nodeId);
        EXPECT_TRUE(p.has_value());
        return p.value_or(glm::vec2(0.0f));
    }
    int WheelState() const { return game->Controller->CurrentState().GetMechState(0); }

    std::unique_ptr<GameHarness> game;
};

TEST_F(WorkshopInput, TapTurnsAHandleForwardAndSecondaryClickTurnsItBack) {
    game->Tap(Handle(0));
    EXPECT_EQ(WheelState(), 1);
    ASSERT_TRUE(game->WaitWhileBusy());
    game->RightTap(Handle(0));
    EXPECT_EQ(WheelState(), 0);
    EXPECT_EQ(game->Controller->MoveCount(), 2);
    // A secondary click on a tile does nothing.
    game->RightTap(Tile(2));
    game->Frames(30);
    EXPECT_EQ(game->Controller->CurrentState().PlayerNodeId(), 0);
    EXPECT_EQ(game->Controller->MoveCount(), 2);
}

TEST_F(WorkshopInput, PressesOverTheInterfaceDoNotReachTheWorld) {
    const glm::vec2 handle = Handle(0);
    const glm::vec2 tile = Tile(2);
    game->Hud.UiRect = {glm::min(handle, tile) - 5.0f, glm::max(handle, tile) + 5.0f};
    game->Tap(handle);
    game->RightTap(handle);
    game->Tap(tile);
    game->Frames(30);
    EXPECT_EQ(WheelState(), 0);
    EXPECT_EQ(game->Controller->CurrentState().PlayerNodeId(), 0);
    EXPECT_EQ(game->Controller->MoveCount(), 0);
    game->Hud.UiRect.reset();
    game->Tap(handle);
    EXPECT_EQ(WheelState(), 1);
}

TEST_F(WorkshopInput, TheFirstTouchWorksLikeTheMouse) {
    auto touch = [&](Engine::TouchPhase phase, glm::vec2 pos, int finger = 0) {
        Engine::InputEvent e;
        e.Type = phase == Engine::TouchPhase::Began   ? Engine::InputEvent::Kind::TouchDown
                 : phase == Engine::TouchPhase::Moved ? Engine::InputEvent::Kind::TouchMove
                                                      : Engine::InputEvent::Kind::TouchUp;
        e.Position = pos;
        e.FingerId = finger;
        game->Queued.push_back(e);
    };
    const glm::vec2 handle = Handle(0);
    touch(Engine::TouchPhase::Began, handle);
    game->Frame();
    touch(Engine::TouchPhase::Ended, handle);
    game->Frame();
    EXPECT_EQ(WheelState(), 1) << "a touch tap on a handle turns it forward";
    ASSERT_TRUE(game->WaitWhileBusy());

    // A touch drag of 100 px to the left: two steps back.
    touch(Engine::TouchPhase::Began, handle);
    game->Frame();
    for (int i = 1; i <= 10; ++i) {
        touch(Engine::TouchPhase::Moved, handle - glm::vec2(10.0f * i, 0.0f));
        game->Frame();
    }
    touch(Engine::TouchPhase::Ended, handle - glm::vec2(100.0f, 0.0f));
    game->Frame();
    EXPECT_EQ(WheelState(), 3);
    ASSERT_TRUE(game->WaitWhileBusy());

    const glm::vec2 tile = Tile(2);
    touch(Engine::TouchPhase::Began, tile);
    game->Frame();
    touch(Engine::TouchPhase::Ended, tile);
    game->Frame();
    ASSERT_TRUE(game->WaitWhileBusy());
    EXPECT_EQ(game->Controller->CurrentState().PlayerNodeId(), 2);
}

TEST_F(WorkshopInput, DragsStepOncePerThresholdWithVerticalMovementWeighted) {
    struct Case {
        glm::vec2 Offset;
        int Steps;
        int ExpectedState; // wheel of four states, starting at 0
    };
    // 720 px wide: threshold max(34, 39.6) = 39.6; screen y grows upwards.
    const Case cases[] = {{{100, 0}, 20, 2}, {{0, 100}, 20, 1}, {{0, -100}, 20, 3}, {{30, 0}, 1, 0}};
    for (const Case& c : cases) {
        SetUp();
        const glm::vec2 from = Handle(0);
        game->Drag(from, from + c.Offset, c.Steps);
        EXPECT_EQ(WheelState(), c.ExpectedState) << "drag by " << c.Offset.x << ", " << c.Offset.y;
    }
}

TEST_F(WorkshopInput, TapAtEndOfTravelIsRefusedThenTurnsBack) {
    game->Tap(Handle(1));
    ASSERT_TRUE(game->WaitWhileBusy());
    game->Tap(Handle(1));
    ASSERT_TRUE(game->WaitWhileBusy());
    ASSERT_EQ(game->Controller->CurrentState().GetMechState(1), 2);
    game->Hud.Toasts.clear();
    game->Audio.Calls.clear();
    game->Tap(Handle(1));
    EXPECT_EQ(game->Controller->CurrentState().GetMechState(1), 1);
    ASSERT_EQ(game->Hud.Toasts.size(), 1u);
    EXPECT_EQ(game->Hud.Toasts[0], "「试桥」已达尽头，请反向拨动");
    EXPECT_EQ(game->Audio.Count("blocked"), 1);
    EXPECT_EQ(game->Controller->MoveCount(), 3);
}

TEST_F(WorkshopInput, WalkCountsOneMoveWhateverItsLengthAndOwnTileTapDoesNothing) {
    game->Tap(Tile(0));
    game->Frames(5);
    EXPECT_EQ(game->Controller->MoveCount(), 0);
    game->Tap(Tile(3));
    EXPECT_TRUE(game->Controller->IsBusyAnimating());
    EXPECT_EQ(game->Controller->CurrentState().PlayerNodeId(), 0) << "the state changes only on arrival";
    ASSERT_TRUE(game->WaitWhileBusy());
    EXPECT_EQ(game->Controller->CurrentState().PlayerNodeId(), 3);
    EXPECT_EQ(game->Controller->MoveCount(), 1);
    EXPECT_EQ(game->Audio.Count("footstep 0") + game->Audio.Count("footstep 1") +
                  game->Audio.Count("footstep 2"),
              3);
    // Mechanism moves are refused silently while she walks.
    game->Tap(Tile(0));
    EXPECT_FALSE(game->Controller->ExecuteMechanismStep(0, 1));
}

TEST_F(WorkshopInput, UnreachableTilesAreRefusedWithTheirMessages) {
    // Slider 1 fixed: its tile cannot hand the tap on to it.
    Core::LevelDefinition level = MakeWorkshopLevel();
    level.Mechanisms[1].PlayerControllable = false;
    Load(std::move(level));
    game->Tap(Tile(30));
    ASSERT_EQ(game->Hud.Toasts.size(), 1u);
    EXPECT_EQ(game->Hud.Toasts[0], "此路尚未贯通，试转机关以借视错觉成桥");
    EXPECT_EQ(game->Controller->MoveCount(), 0);
    EXPECT_EQ(game->Controller->ConsecutiveBlockedCount(), 1);
}

// A tile she cannot walk to hands the tap to the mechanism carrying it (the slider's deck), so the whole
// visible piece works as its handle; a tile she can walk to is still a walk.
TEST_F(WorkshopInput, AnUnreachableTileOnAMovableMechanismTurnsItAndAReachableOneIsWalked) {
    EXPECT_EQ(game->Controller->PointerTargetAt(Tile(30)).MechanismId, 1);
    EXPECT_EQ(game->Controller->PointerTargetAt(Tile(1)).NodeId, 1);
    game->Tap(Tile(30));
    ASSERT_TRUE(game->WaitWhileBusy());
    EXPECT_EQ(game->Controller->CurrentState().GetMechState(1), 1);
    EXPECT_EQ(game->Controller->MoveCount(), 1);
    EXPECT_TRUE(game->Hud.Toasts.empty());
}

TEST_F(WorkshopInput, ATappedTiltedTileIsSkippedAndTheTileBehindItIsUsed) {
    Core::LevelDefinition level = MakeWorkshopLevel();
    // Tile 5 lies one view step nearer the camera than tile 3, tilted on its side: the ray meets it first.
    Core::NodeDef tilted = MakeNode(5, Int3{3, 0, 0} - Int3::IsoViewRay);
    tilted.LocalNormal = Int3::Right;
    level.Nodes.push_back(tilted);
    // Decorative tile 6 in front of tile 2.
    level.Nodes.push_back(MakeNode(6, Int3{2, 0, 0} - Int3::IsoViewRay, NodeKind::Decorative));
    level.RebuildIndices();
    Load(std::move(level));

    const glm::vec2 onTilted = game->ToScreen(game->Controller->GetNodeWorldCenter(3));
    const auto hits =
        Engine::Physics::RaycastAll(game->Eng.GetScene(), game->Cam().ScreenPointToRay(onTilted), 200.0f);
    ASSERT_GE(hits.size(), 2u);
    ASSERT_EQ(game->Eng.GetScene().Get(hits[0].Object)->Name(), "Node_5_Walkable");
    game->Tap(onTilted);
    ASSERT_TRUE(game->WaitWhileBusy());
    // The tilted tile itself is never a destination; the ray goes on to the tile behind it.
    EXPECT_EQ(game->Controller->CurrentState().PlayerNodeId(), 3);

    game->Tap(game->ToScreen(game->Controller->GetNodeWorldCenter(2)));
    ASSERT_TRUE(game->WaitWhileBusy());
    EXPECT_EQ(game->Controller->CurrentState().PlayerNodeId(), 2)
        << "the decorative tile in front is not picked";
}

TEST(FailReasonText, EveryReasonMapsToItsMessage) {
    Core::MechanismDef plain;
    plain.Name = "云轮";
    Core::MechanismDef altarLocked = plain;
    altarLocked.RequiredAltarMask = 1;
    Core::MechanismDef yinLocked = plain;
    yinLocked.RequiredToggleMask = 1;
    using F = Core::MoveFailure;
    struct Case {
        F Failure;
        const Core::MechanismDef* Mech;
        const char* Expected;
    };
    const Case cases[] = {
        {F::None, &plain, "机关受阻"},
        {F::Locked, &altarLocked, "「云轮」封印未解：需先点亮青龙玉玺"},
        {F::Locked, &yinLocked, "「云轮」属阴仪机关：需踏阴阳离合印切换"},
        {F::Locked, &plain, "「云轮」属阳仪机关：需切回阳仪模式"},
        {F::Locked, nullptr, "「」属阳仪机关：需切回阳仪模式"},
        {F::StandingOn, &plain, "「云轮」为禁乘机关：请先移步离桥"},
        {F::CoupledRide, &plain, "「云轮」为禁乘机关：请先移步离桥"},
        {F::Interlock, &plain, "「云轮」榫卯互锁：需先调整关联机关"},
        {F::TravelLimit, &plain, "「云轮」已达尽头，请反向拨动"},
        {F::CoupledLimit, &plain, "「云轮」已达尽头，请反向拨动"},
        {F::Tilt, &plain, "翻转将致失足，请先移至平地"},
        {F::UnknownMechanism, nullptr, "机关受阻"},
        {F::SealDriven, &plain, "机关受阻"},
        {F::Collision, &plain, "机关受阻"},
        {F::AlreadyThere, nullptr, "机关受阻"},
        {F::NoRoute, nullptr, "此路尚未贯通，试转机关以借视错觉成桥"},
        {F::NoRouteToSealedGoal, nullptr, "天路未通，且尚有玉玺未启"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalizeFailReason(c.Failure, c.Mech), c.Expected) << Core::MoveFailureText(c.Failure);
    }
}

TEST(ArrivalMessages, GoalWithOneOfTwoAltarSealsLitStaysLockedAndKeepsPlaying) {
    GameHarness game;
    game.Controller->StartLevel(0, false);
    game.Frame();
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    ASSERT_EQ(level.RequiredAltarSealMask, 3);
    // Walk to the first altar seal (node 2), then jump straight onto the goal through the public entry.
    game.Controller->ExecuteWalkToNode(2);
    ASSERT_TRUE(game.WaitWhileBusy());
    // The seal's message, then the prologue's prompt for the next step.
    ASSERT_GE(game.Hud.Toasts.size(), 2u);
    EXPECT_EQ(game.Hud.Toasts[game.Hud.Toasts.size() - 2], "镇宫玉玺已点亮 (1/2)");
    EXPECT_EQ(game.Audio.Count("seal altar"), 1);
    // Arriving on a lit altar seal again triggers nothing but still counts as progress (the idle clock
    // starts over at the arrival).
    game.Controller->ExecuteWalkToNode(1);
    ASSERT_TRUE(game.WaitWhileBusy());
    const size_t toasts = game.Hud.Toasts.size();
    const float progressBefore = game.Controller->Session().Nudges.LastValidMoveRealtime;
    game.Controller->ExecuteWalkToNode(2);
    ASSERT_TRUE(game.WaitWhileBusy());
    EXPECT_EQ(game.Hud.Toasts.size(), toasts + 1) << "the prologue's prompt for the next step";
    EXPECT_EQ(game.Hud.Toasts.back().find("镇宫玉玺已点亮"), std::string::npos);
    EXPECT_EQ(game.Audio.Count("seal altar"), 1);
    EXPECT_GT(game.Controller->Session().Nudges.LastValidMoveRealtime, progressBefore);
}

// A row 0..3 and the goal 9 along +x: a toggle seal 1, a pulse seal 2 that turns the hidden wheel 0 and an
// altar seal 3; the second required altar seal 8 lies apart. Moon gates 6 and 7 lie on either side of the
// start.
Core::LevelDefinition MakeSealRowLevel() {
    using Core::NodeKind;
    Core::LevelDefinition level;
    level.Id = "T_SealRow";
    level.StartNodeId = 0;
    level.GoalNodeId = 9;
    // Bits 0 and 1 are required, matching SealIndex 0 on altar 3 and SealIndex 1 on altar 8.
    // Lighting altar 3 alone leaves bit 1 missing.
    level.RequiredAltarSealMask = 3;
    level.CameraOrthoSize = 6.0f;
    Core::MechanismDef wheel =
        MakeMechanism(0, "隐轮", Core::MechanismKind::Rotate, Core::AxisKind::Y, {0, 0, 8}, 4, true);
    // The player cannot turn this wheel, so a change of its state in the tests must come from the
    // pulse seal.
    wheel.PlayerControllable = false;
    level.Mechanisms.push_back(wheel);
    Core::NodeDef toggle = MakeNode(1, {1, 0, 0}, NodeKind::ToggleSeal);
    toggle.SealIndex = 0;
    Core::NodeDef pulse = MakeNode(2, {2, 0, 0}, NodeKind::PulseSeal);
    pulse.SealIndex = 0;
    pulse.PulseDelta = 1;
    Core::NodeDef altar = MakeNode(3, {3, 0, 0}, NodeKind::AltarSeal);
    altar.SealIndex = 0;
    Core::NodeDef farAltar = MakeNode(8, {8, 0, -4}, NodeKind::AltarSeal);
    farAltar.SealIndex = 1;
    Core::NodeDef gate = MakeNode(6, {0, 0, 1}, NodeKind::Portal);
    // The gates name each other, so the pair works from either side.
    gate.PortalPairNodeId = 7;
    Core::NodeDef exit = MakeNode(7, {0, 0, -1}, NodeKind::Portal);
    exit.PortalPairNodeId = 6;
    // The order matters: the goal has id 9 but sits at index 4, and
    // AnUnreachableSealedGoalHasItsOwnMessage moves it through Nodes[4].
    level.Nodes = {MakeNode(0, {0, 0, 0}, NodeKind::Start),        toggle,   pulse, altar,
                   MakeNode(9, {4, 0, 0}, NodeKind::Goal),         farAltar, gate,  exit,
                   MakeNode(20, {0, 0, 10}, NodeKind::Walkable, 0)};
    level.RebuildIndices();
    return level;
}

TEST(ArrivalMessages, EachArrivalGivesItsToastAndSoundInOrder) {
    GameHarness game(CatalogWith(1, MakeSealRowLevel()));
    game.Controller->StartLevel(1, false);
    game.Frame();
    struct Case {
        int Target;
        const char* Toast; // nullptr: the arrival shows none
        const char* Sound; // the last sound of the arrival (nullptr: only footsteps)
        int PlayerAfter;
    };
    const Case cases[] = {
        {6, "踏入朱漆灵门 · 瞬移跨界", "portal", 7},
        {1, "阴阳离合 · 已切【阴仪】模式", "seal", 1},
        {0, nullptr, nullptr, 0},
        {1, "阴阳离合 · 已切【阳仪】模式", "seal", 1},
        {2, "天枢符印触发 · 隐阁移形", "seal", 2},
        {3, "镇宫玉玺已点亮 (1/2)", "seal altar", 3},
        // One of two required seals lit: the goal stays shut and the chapter goes on.
        {9, "莲花祭坛尚未开启：尚缺 1 枚镇宫玉玺", "blocked", 9},
    };
    int moves = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("walk to " + std::to_string(c.Target));
        const size_t toasts = game.Hud.Toasts.size();
        const int blocked = game.Controller->ConsecutiveBlockedCount();
        game.Controller->ExecuteWalkToNode(c.Target);
        ASSERT_TRUE(game.WaitWhileBusy());
        EXPECT_EQ(game.Controller->MoveCount(), ++moves);
        EXPECT_EQ(game.Controller->CurrentState().PlayerNodeId(), c.PlayerAfter);
        EXPECT_EQ(game.Audio.Calls.back().rfind("footstep", 0) == 0, c.Sound == nullptr);
        if (c.Sound != nullptr) {
            EXPECT_EQ(game.Audio.Calls.back(), c.Sound);
        }
        if (c.Toast != nullptr) {
            ASSERT_EQ(game.Hud.Toasts.size(), toasts + 1);
            EXPECT_EQ(game.Hud.Toasts.back(), c.Toast);
        } else {
            EXPECT_EQ(game.Hud.Toasts.size(), toasts);
        }
        EXPECT_EQ(game.Controller->ConsecutiveBlockedCount(), c.Target == 9 ? blocked + 1 : 0);
        EXPECT_TRUE(game.Controller->IsPlaying());
        if (c.Target == 6) {
            // After the warp she stands on the far gate.
            EXPECT_EQ(game.Controller->Protagonist()->CurrentNodeView(), game.Controller->FindNodeView(7));
        }
        if (c.Target == 2) {
            // The pulse seal turned the hidden wheel; its view eases forward to the new state.
            EXPECT_EQ(game.Controller->CurrentState().GetMechState(0), 1);
            EXPECT_EQ(game.Controller->FindMechanismView(0)->TargetState(), 1);
        }
    }
    EXPECT_EQ(game.Hud.VictoryShown, 0);
}

TEST(ArrivalMessages, AnUnreachableSealedGoalHasItsOwnMessage) {
    Core::LevelDefinition level = MakeSealRowLevel();
    level.Nodes[4].LocalPos = {4, 0, -6};
    level.RebuildIndices();
    GameHarness game(CatalogWith(1, std::move(level)));
    game.Controller->StartLevel(1, false);
    game.Frame();
    game.Controller->ExecuteWalkToNode(9);
    game.Controller->ExecuteWalkToNode(8);
    const std::vector<std::string> expected{"天路未通，且尚有玉玺未启",
                                            "此路尚未贯通，试转机关以借视错觉成桥"};
    EXPECT_EQ(game.Hud.Toasts, expected);
    EXPECT_EQ(game.Audio.Count("blocked"), 2);
    EXPECT_EQ(game.Controller->ConsecutiveBlockedCount(), 2);
    EXPECT_EQ(game.Controller->MoveCount(), 0);
}

} // namespace
} // namespace Qiluan::Gameplay::Testing
