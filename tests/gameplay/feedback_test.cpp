// What each kind of move shows and sounds like, straight from the feedback rules: no engine, no world.
#include "gameplay/MoveFeedback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Qiluan;
using namespace Qiluan::Gameplay;

namespace {

using C = FeedbackCue;

// A chapter with two required altar seals (bits 0 and 1), a goal 9 and a wheel 0 named 云轮 that needs an
// altar seal first.
Core::LevelDefinition SealedChapter() {
    Core::LevelDefinition level;
    level.Id = "T_Feedback";
    level.GoalNodeId = 9;
    level.RequiredAltarSealMask = 0b11;
    Core::MechanismDef wheel;
    wheel.Id = 0;
    wheel.Name = "云轮";
    wheel.StateCount = 4;
    wheel.RequiredAltarMask = 1;
    level.Mechanisms.push_back(wheel);
    level.RebuildIndices();
    return level;
}

Core::MoveResult Walk(int target, Core::ArrivalEvent arrival, Core::GoalOutcome goal = {},
                      Core::PuzzleState after = {}) {
    Core::MoveResult r;
    r.Applied = Core::Move::WalkTo(target);
    r.Arrival = arrival;
    r.Goal = goal;
    r.After = after;
    return r;
}

Core::ArrivalEvent Event(Core::ArrivalKind kind, int node, bool toggleOn = false, int partner = -1) {
    Core::ArrivalEvent e;
    e.Kind = kind;
    e.NodeId = node;
    e.ToggleOn = toggleOn;
    e.PartnerNodeId = partner;
    return e;
}

} // namespace

TEST(MoveFeedback, EveryKindOfMoveGivesItsCuesInOrder) {
    const Core::LevelDefinition level = SealedChapter();
    using A = Core::ArrivalKind;
    using G = Core::GoalOutcome;
    using E = CueEffect;
    using R = ColourRole;
    using S = CueSound;
    const Core::PuzzleState oneLit = Core::PuzzleState{}.WithAltarSealMask(0b01);
    const Core::PuzzleState bothLit = Core::PuzzleState{}.WithAltarSealMask(0b11);

    Core::MoveResult refusedTurn;
    refusedTurn.Applied = Core::Move::Operate(0, 1);
    refusedTurn.Failure = Core::MoveFailure::Locked;
    Core::MoveResult refusedWalk;
    refusedWalk.Applied = Core::Move::WalkTo(9);
    refusedWalk.Failure = Core::MoveFailure::NoRouteToSealedGoal;
    Core::MoveResult turn;
    turn.Applied = Core::Move::Operate(0, -1);
    turn.After = Core::PuzzleState{}.WithMechState(0, 3);

    struct Case {
        const char* Name;
        Core::MoveResult Move;
        std::vector<C> Cues;
        std::vector<C> Goal;
    };
    const Case cases[] = {
        {"a refused turn names the wheel",
         refusedTurn,
         {C::SoundOf(S::Blocked), C::ToastOf("「云轮」封印未解：需先点亮青龙玉玺")},
         {}},
        {"a refused walk", refusedWalk, {C::SoundOf(S::Blocked), C::ToastOf("天路未通，且尚有玉玺未启")}, {}},
        {"a turn sounds the wheel's new state", turn, {C::SoundOf(S::MechanismMove, 3)}, {}},
        {"a plain tile", Walk(2, Event(A::Nothing, 2)), {}, {}},
        {"a portal",
         Walk(6, Event(A::PortalWarp, 6, false, 7)),
         {C::EffectAt(E::PortalVortex, 6, R::Jade, 7), C::SoundOf(S::PortalWarp),
          C::ToastOf("踏入朱漆灵门 · 瞬移跨界")},
         {}},
        {"a pulse seal",
         Walk(4, Event(A::PulseDriven, 4)),
         {C::EffectAt(E::GoldenRipple, 4, R::SealRipple), C::EffectAt(E::SealLightPillar, 4, R::Jade),
          C::SoundOf(S::SealActivate), C::ToastOf("天枢符印触发 · 隐阁移形")},
         {}},
        {"the first of two altar seals",
         Walk(5, Event(A::AltarSealLit, 5), G::NotGoal, oneLit),
         {C::EffectAt(E::GoldenRipple, 5, R::SealRipple), C::EffectAt(E::AltarSealLightPillar, 5, R::Gold),
          C::SoundOf(S::AltarSealActivate), C::ToastOf("镇宫玉玺已点亮 (1/2)")},
         {}},
        {"the last altar seal rings at the goal",
         Walk(5, Event(A::AltarSealLit, 5), G::NotGoal, bothLit),
         {C::EffectAt(E::GoldenRipple, 5, R::SealRipple), C::EffectAt(E::AltarSealLightPillar, 5, R::Gold),
          C::SoundOf(S::AltarSealActivate), C::EffectAt(E::OpticalAlignResonance, 9, R::Gold),
          C::ToastOf("全部镇宫玉玺已启 · 莲花祭坛盛放！")},
         {}},
        {"the yin-yang switch turned on",
         Walk(3, Event(A::ToggleSwitched, 3, true)),
         {C::EffectAt(E::GoldenRipple, 3, R::SealRipple), C::EffectAt(E::SealLightPillar, 3, R::Gold),
          C::ToastOf("阴阳离合 · 已切【阴仪】模式"), C::SoundOf(S::SealActivate)},
         {}},
        {"the yin-yang switch turned off",
         Walk(3, Event(A::ToggleSwitched, 3, false)),
         {C::EffectAt(E::GoldenRipple, 3, R::SealRipple), C::EffectAt(E::SealLightPillar, 3, R::Jade),
          C::ToastOf("阴阳离合 · 已切【阳仪】模式"), C::SoundOf(S::SealActivate)},
         {}},
        {"the goal with one seal missing",
         Walk(9, Event(A::Nothing, 9), G::StillLocked, oneLit),
         {},
         {C::SoundOf(S::Blocked), C::ToastOf("莲花祭坛尚未开启：尚缺 1 枚镇宫玉玺")}},
        {"the goal with none lit",
         Walk(9, Event(A::Nothing, 9), G::StillLocked),
         {},
         {C::SoundOf(S::Blocked), C::ToastOf("莲花祭坛尚未开启：尚缺 2 枚镇宫玉玺")}},
        {"the clear",
         Walk(9, Event(A::Nothing, 9), G::Reached, bothLit),
         {},
         {C::SoundOf(S::Victory), C::EffectAt(E::GoldenRipple, 9, R::VictoryRipple),
          C::EffectAt(E::VictoryLotusBloom, 9, R::Gold)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const MoveFeedback f = FeedbackFor(level, c.Move);
        EXPECT_EQ(f.Move, c.Cues);
        EXPECT_EQ(f.Goal, c.Goal);
    }
}
