// The guidance beacon stands where a tap takes: for every mechanism of every chapter on a 1080×1920 phone,
// the beacon's point tapped through the pointer path operates that mechanism, and each handle's tap zone
// is wide enough for a thumb.
#include "GameHarness.h"

#include "core/DistanceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace Qiluan::Gameplay::Testing {
namespace {

using Core::SolverActionKind;
using Core::SolverStep;

constexpr glm::ivec2 Phone{1080, 1920};
// 48 dp on a 411-dp-wide phone, in pixels of the 1080 canvas.
constexpr float ThumbPixels = 48.0f * 1080.0f / 411.0f;

SolverStep OperateStep(int mechId, int delta) {
    SolverStep step;
    step.Kind = SolverActionKind::OperateMechanism;
    step.TargetId = mechId;
    step.Delta = delta;
    return step;
}

// The run of pixels (in steps of 2) through `at` along `dir` that reach mechanism `mechId`, and whether a
// tile she can walk to (or would be told why not) ends it: the layout, not the handle, limits it there.
struct Zone {
    float Extent = 0.0f;
    bool EndsAtTile = false;
};
Zone ZoneExtent(const TangGameController& controller, glm::vec2 at, glm::vec2 dir, int mechId) {
    Zone zone;
    for (float sign : {1.0f, -1.0f}) {
        for (float t = 2.0f; t < 600.0f; t += 2.0f) {
            const TangGameController::PointerTarget target = controller.PointerTargetAt(at + dir * sign * t);
            if (target.MechanismId != mechId) {
                zone.EndsAtTile = zone.EndsAtTile || target.NodeId >= 0;
                break;
            }
            zone.Extent += 2.0f;
        }
    }
    return zone;
}

// A direction the rules let the mechanism turn from the chapter's opening, or 0.
int AllowedDelta(const Core::LevelDefinition& level, const Core::PuzzleState& state, int mechId) {
    for (int delta : {1, -1}) {
        if (Core::ApplyMove(level, state, Core::Move::Operate(mechId, delta)).Ok()) {
            return delta;
        }
    }
    return 0;
}

TEST(BeaconTaps, TheBeaconPointOfEveryMechanismOperatesItAndEveryHandleIsThumbWide) {
    GameHarness game(Phone);
    float smallest = 1e9f;
    std::string smallestName;
    int operated = 0;
    for (int chapter = 0; chapter < static_cast<int>(game.Controller->Levels().size()); ++chapter) {
        game.Controller->StartLevel(chapter, false);
        game.Frame();
        ASSERT_TRUE(game.WaitWhileBusy());
        const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
        for (const Core::MechanismDef& mech : level.Mechanisms) {
            if (!mech.PlayerControllable) {
                continue;
            }
            const std::string name = "chapter " + std::to_string(chapter) + " mechanism " +
                                     std::to_string(mech.Id) + " " + mech.Name;
            SCOPED_TRACE(name);
            const Core::PuzzleState before = game.Controller->CurrentState();
            const int delta = AllowedDelta(level, before, mech.Id);
            const glm::vec2 point =
                game.ToScreen(game.Controller->GuidanceBeaconSpot(OperateStep(mech.Id, delta ? delta : 1)));
            EXPECT_EQ(game.Controller->PointerTargetAt(point).MechanismId, mech.Id)
                << "the beacon's point at (" << point.x << ", " << point.y << ") reaches another target";
            const Zone across = ZoneExtent(*game.Controller, point, {1, 0}, mech.Id);
            const Zone down = ZoneExtent(*game.Controller, point, {0, 1}, mech.Id);
            const Zone& narrow = across.Extent <= down.Extent ? across : down;
            std::printf("tap zone %-40s %5.0f x %4.0f px%s\n", name.c_str(), across.Extent, down.Extent,
                        narrow.Extent < ThumbPixels ? " (a walkable tile next to it)" : "");
            if (narrow.Extent < smallest) {
                smallest = narrow.Extent;
                smallestName = name;
            }
            if (!narrow.EndsAtTile) {
                EXPECT_GE(narrow.Extent, ThumbPixels) << "nothing but the handle's size limits its zone";
            }
            EXPECT_GE(narrow.Extent, ThumbPixels * 0.6f) << "too small even where tiles crowd it";
            if (delta == 0) {
                continue; // locked at the opening: nothing a tap could do
            }
            delta > 0 ? game.Tap(point) : game.RightTap(point);
            ASSERT_TRUE(game.WaitWhileBusy());
            EXPECT_NE(game.Controller->CurrentState().GetMechState(mech.Id), before.GetMechState(mech.Id))
                << "the tap did not operate it";
            ++operated;
            game.Controller->StartLevel(chapter, false);
            game.Frame();
            ASSERT_TRUE(game.WaitWhileBusy());
        }
    }
    std::printf("smallest tap zone: %s, %.0f px (thumb: %.0f px)\n", smallestName.c_str(), smallest,
                ThumbPixels);
    EXPECT_GT(operated, 6);
}

// Presses at `from` and drags 70 px (one step's threshold on a 1080-wide screen, not two) the way the
// beacon's arrow for `delta` points on screen.
void DragAlongArrow(GameHarness& game, glm::vec2 from, glm::vec3 spot, int delta) {
    const glm::vec2 way = glm::normalize(game.ToScreen(spot + game.Controller->HandleDragDirection(delta)) -
                                         from + (from - game.ToScreen(spot)));
    game.Drag(from, from + way * 70.0f, 6);
}

// Turning back, as the arrow shows it, works from the beacon's point and from either side of the handle's
// tap zone, for every mechanism that can turn back at its chapter's opening.
TEST(BeaconTaps, TheArrowsDragTurnsBackFromAnywhereOnTheTapZone) {
    GameHarness game(Phone);
    int checked = 0;
    for (int chapter = 0; chapter < static_cast<int>(game.Controller->Levels().size()); ++chapter) {
        game.Controller->StartLevel(chapter, false);
        game.Frame();
        ASSERT_TRUE(game.WaitWhileBusy());
        const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
        for (const Core::MechanismDef& mech : level.Mechanisms) {
            const Core::PuzzleState opening = game.Controller->CurrentState();
            const Core::MoveResult back = Core::ApplyMove(level, opening, Core::Move::Operate(mech.Id, -1));
            if (!mech.PlayerControllable || !back.Ok()) {
                continue;
            }
            const glm::vec3 spot = game.Controller->GuidanceBeaconSpot(OperateStep(mech.Id, -1));
            const glm::vec2 point = game.ToScreen(spot);
            std::vector<glm::vec2> starts{point};
            for (glm::vec2 dir : {glm::vec2(1, 0), glm::vec2(-1, 0), glm::vec2(0, 1), glm::vec2(0, -1)}) {
                float reach = 0.0f;
                while (reach < 300.0f &&
                       game.Controller->PointerTargetAt(point + dir * (reach + 2.0f)).MechanismId ==
                           mech.Id) {
                    reach += 2.0f;
                }
                starts.push_back(point + dir * reach * 0.8f);
            }
            for (const glm::vec2 from : starts) {
                SCOPED_TRACE("chapter " + std::to_string(chapter) + " " + mech.Name + " from (" +
                             std::to_string(from.x) + ", " + std::to_string(from.y) + ")");
                ASSERT_EQ(game.Controller->PointerTargetAt(from).MechanismId, mech.Id);
                DragAlongArrow(game, from, spot, -1);
                ASSERT_TRUE(game.WaitWhileBusy());
                EXPECT_EQ(game.Controller->CurrentState().GetMechState(mech.Id),
                          back.After.GetMechState(mech.Id));
                EXPECT_EQ(game.Controller->MoveCount(), 1);
                ++checked;
                game.Controller->StartLevel(chapter, false);
                game.Frame();
                ASSERT_TRUE(game.WaitWhileBusy());
            }
        }
    }
    EXPECT_GE(checked, 20) << "four mechanisms can turn back at their chapter's opening";
}

// A chapter whose best way turns a mechanism back: played to that step, a paid hint shows it with an arrow,
// and the drag the arrow shows, started on the beacon, is that step.
TEST(BeaconTaps, AGuidedReverseStepShowsItsArrowAndTheArrowsDragTakesIt) {
    GameHarness game(Phone);
    for (int chapter = 1; chapter < static_cast<int>(game.Controller->Levels().size()); ++chapter) {
        game.Controller->StartLevel(chapter, false);
        game.Frame();
        for (int i = 0; i < 10000 && !game.Controller->DistanceTables().IsReady(chapter); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
        const Core::DistanceTable exact = Core::DistanceTable::Build(level);
        std::optional<SolverStep> next = exact.NextStep(game.Controller->CurrentState());
        for (int guard = 0; next && guard < 80; ++guard) {
            if (next->Kind == SolverActionKind::OperateMechanism && next->Delta < 0) {
                break;
            }
            EXPECT_FALSE(game.Beacon.ArrowShown && game.Beacon.Active);
            ASSERT_TRUE(game.Execute(*next));
            ASSERT_TRUE(game.WaitWhileBusy());
            next = exact.NextStep(game.Controller->CurrentState());
        }
        if (!next || next->Delta >= 0) {
            continue;
        }
        SCOPED_TRACE("chapter " + std::to_string(chapter) + ": " + next->Note);
        // The granted beacon comes with the chapter's table: waited for, so a slow machine sees it too.
        for (int i = 0; i < 10000 && !game.Controller->DistanceTables().IsReady(chapter); ++i) {
            game.Frame();
        }
        game.Controller->RequestRewardedAdHint({});
        game.PreviewAds.Grant();
        game.Frame();
        ASSERT_TRUE(game.Controller->ActiveGuidedStep().has_value());
        const SolverStep shown = *game.Controller->ActiveGuidedStep();
        ASSERT_EQ(shown.Kind, SolverActionKind::OperateMechanism);
        ASSERT_LT(shown.Delta, 0);
        EXPECT_TRUE(game.Beacon.ArrowShown);
        EXPECT_LT(glm::distance(game.Beacon.ArrowAlong, game.Controller->HandleDragDirection(-1)), 1e-4f);
        const Core::MoveResult expected =
            Core::ApplyMove(level, game.Controller->CurrentState(), Core::Move::Operate(shown.TargetId, -1));
        const int before = game.Controller->MoveCount();
        DragAlongArrow(game, game.ToScreen(game.Beacon.Position), game.Beacon.Position, -1);
        ASSERT_TRUE(game.WaitWhileBusy());
        EXPECT_EQ(game.Controller->CurrentState(), expected.After);
        EXPECT_EQ(game.Controller->MoveCount(), before + 1);
        return;
    }
    FAIL() << "no chapter's best way turns a mechanism back";
}

} // namespace
} // namespace Qiluan::Gameplay::Testing
