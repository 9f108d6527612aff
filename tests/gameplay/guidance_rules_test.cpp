// The pure rules of guidance: the prompt texts of every kind of step and the stuck-player nudges against a
// hand-driven real-time clock.
#include "TestLevels.h"

#include "gameplay/GuidancePrompts.h"
#include "gameplay/HintNudges.h"

#include <gtest/gtest.h>

namespace Qiluan::Gameplay::Testing {
namespace {

using Core::NodeKind;
using Core::SolverActionKind;
using Core::SolverStep;

// One tile of every kind, a wheel and a slider.
Core::LevelDefinition PromptLevel() {
    Core::LevelDefinition level;
    level.Id = "T_Prompts";
    level.Nodes = {MakeNode(0, {0, 0, 0}, NodeKind::Start),     MakeNode(1, {1, 0, 0}),
                   MakeNode(2, {2, 0, 0}, NodeKind::Goal),      MakeNode(3, {3, 0, 0}, NodeKind::ToggleSeal),
                   MakeNode(4, {4, 0, 0}, NodeKind::AltarSeal), MakeNode(5, {5, 0, 0}, NodeKind::Portal),
                   MakeNode(6, {6, 0, 0}, NodeKind::Stair),     MakeNode(7, {7, 0, 0}, NodeKind::PulseSeal)};
    level.Mechanisms = {
        MakeMechanism(0, "青玉转轮", Core::MechanismKind::Rotate, Core::AxisKind::Y, {}, 4, true),
        MakeMechanism(1, "飞虹桥", Core::MechanismKind::Slide, Core::AxisKind::X, {}, 3, false),
        MakeMechanism(2, "{1}", Core::MechanismKind::Slide, Core::AxisKind::X, {}, 3, false)};
    level.RebuildIndices();
    return level;
}

SolverStep Walk(int node, bool optical = false) {
    return {SolverActionKind::WalkToNode, node, 0, optical, {}};
}

SolverStep Operate(int mech, int delta) {
    return {SolverActionKind::OperateMechanism, mech, delta, false, {}};
}

TEST(GuidancePrompts, TutorialTextOfEveryStep) {
    const Core::LevelDefinition level = PromptLevel();
    const struct {
        SolverStep Step;
        const char* Text;
    } cases[] = {
        {Operate(0, 1), "轻触或滑动青玉转轮 · 借视错觉成桥"},
        {Operate(1, -1), "轻触或滑动青玉转轮 · 借视错觉成桥"},
        {Operate(9, 1), "轻触或滑动青玉转轮 · 借视错觉成桥"},
        {Walk(2), "莲台已开 · 轻触金莲入阙破局"},
        {Walk(2, true), "莲台已开 · 轻触金莲入阙破局"},
        {Walk(4, true), "踏过星桥 · 点亮蓬莱玉玺"},
        {Walk(4), "轻触金色玉玺 · 启步生莲"},
        {Walk(1), "轻触光环石台 · 引导云裳前行"},
        {Walk(3, true), "轻触光环石台 · 引导云裳前行"},
        {Walk(5), "轻触光环石台 · 引导云裳前行"},
        {Walk(42), "轻触光环石台 · 引导云裳前行"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatTutorialPrompt(level, c.Step), c.Text)
            << static_cast<int>(c.Step.Kind) << " " << c.Step.TargetId;
    }
}

TEST(GuidancePrompts, HintTextAndVerbOfEveryStep) {
    const Core::LevelDefinition level = PromptLevel();
    const struct {
        SolverStep Step;
        int Remain;
        const char* Text;
    } cases[] = {
        {Walk(2), 3, "天机指引：行至金莲祭坛（余 3 步）"},
        {Walk(3), 2, "天机指引：踏光环处阴阳离合印（余 2 步）"},
        {Walk(4, true), 1, "天机指引：点亮光环处镇宫玉玺（余 1 步）"},
        {Walk(5), 3, "天机指引：穿行光环处朱漆灵门（余 3 步）"},
        {Walk(1), 3, "天机指引：行至光环所在石台（余 3 步）"},
        {Walk(6), 12, "天机指引：行至光环所在石台（余 12 步）"},
        {Walk(7), 3, "天机指引：行至光环所在石台（余 3 步）"},
        {Walk(42), 3, "天机指引：行至光环所在石台（余 3 步）"},
        {Operate(0, 1), 3, "天机指引：顺转「青玉转轮」（余 3 步）"},
        {Operate(0, -1), 2, "天机指引：逆转「青玉转轮」（余 2 步）"},
        {Operate(1, 1), 3, "天机指引：正向滑动「飞虹桥」（余 3 步）"},
        {Operate(1, -1), 1, "天机指引：反向滑动「飞虹桥」（余 1 步）"},
        {Operate(1, 0), 1, "天机指引：反向滑动「飞虹桥」（余 1 步）"},
        {Operate(7, 1), 3, "天机指引：顺转「机关」（余 3 步）"},
        {Operate(7, -1), 3, "天机指引：逆转「机关」（余 3 步）"},
        // A name that looks like a placeholder is shown as it is.
        {Operate(2, 1), 3, "天机指引：正向滑动「{1}」（余 3 步）"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAdHintPrompt(level, c.Step, c.Remain), c.Text) << c.Step.TargetId << " " << c.Remain;
    }
}

// ---- Nudges ----

enum class Sign { Valid, SpentLast, Blocked, Idle, Reset, Clear };

struct NudgeCase {
    float Time; // real time of the sign
    Sign What;
    uint64_t State = 0;           // Valid: the state reached
    int Moves = 0;                // Valid: the move count after it; Reset: the moves thrown away
    const char* Bubble = nullptr; // expected bubble, nullptr for none
    bool Modal = false;           // expected automatic modal
};

struct NudgeScenario {
    const char* Name;
    bool Tutorial = false;
    int HintSteps = 0;
    int Optimum = 10;
    std::vector<NudgeCase> Steps;
};

constexpr const char* Mild = "屡次受阻？点此看广告领 3 步实时指引";
constexpr const char* Strong = "机关重重？点此亮出破局指引";
constexpr const char* Loop = "似已原地兜圈？看广告直指破局";
constexpr const char* Over = "步数较多？免费领 3 步最优指引";
constexpr const char* Idle = "思索良久？看广告亮出下一步";
constexpr const char* ResetB = "局势已复原 · 领 3 步开局指引";
constexpr const char* Spent = "乘胜追击 · 再看一次续 3 步";

// Plays the signs of a scenario, in order, against a fresh state whose attempt started at time 0 in state 1.
void Play(const NudgeScenario& sc) {
    SCOPED_TRACE(sc.Name);
    HintNudgeCounters state = HintNudgeCounters::Begin(1, 0.0f);
    float lastModal = NoAutoAdModalYet;
    NudgeContext ctx{true, sc.Tutorial, false, sc.HintSteps};
    int resets = 0;
    for (size_t i = 0; i < sc.Steps.size(); ++i) {
        const NudgeCase& c = sc.Steps[i];
        SCOPED_TRACE("sign " + std::to_string(i) + " at " + std::to_string(c.Time) + " s");
        std::optional<HintNudge> nudge;
        switch (c.What) {
        case Sign::Valid:
        case Sign::SpentLast:
            nudge = NudgeAfterValidProgress(state, ctx, c.What == Sign::SpentLast, c.State, c.Moves,
                                            sc.Optimum, c.Time);
            break;
        case Sign::Blocked:
            nudge = NudgeAfterBlockedAttempt(state, ctx, c.Time);
            break;
        case Sign::Idle:
            nudge = IdleNudgeDue(state, ctx, c.Time);
            break;
        case Sign::Reset:
            ++resets;
            state = HintNudgeCounters::Begin(1, c.Time);
            nudge = NudgeAfterReset(ctx, c.Moves, resets);
            break;
        case Sign::Clear:
            ClearNudge(state);
            EXPECT_FALSE(state.IsHintNudgeHighlighted);
            EXPECT_TRUE(state.ActiveHintNudgeBubble.empty());
            continue;
        }
        NudgeOutcome shown;
        if (nudge) {
            shown = ApplyHintNudge(state, lastModal, ctx, *nudge, c.Time);
        }
        if (c.Bubble == nullptr) {
            EXPECT_FALSE(shown.BubbleShown) << (nudge ? nudge->Bubble : std::string());
        } else {
            EXPECT_TRUE(shown.BubbleShown);
            ASSERT_TRUE(nudge.has_value());
            EXPECT_EQ(nudge->Bubble, c.Bubble);
            EXPECT_EQ(state.ActiveHintNudgeBubble, c.Bubble);
            EXPECT_TRUE(state.IsHintNudgeHighlighted);
        }
        EXPECT_EQ(shown.ModalOpened, c.Modal);
    }
}

TEST(HintNudges, Sequences) {
    const NudgeScenario scenarios[] = {
        {"refusals 1 to 7, the modal at most every 45 s",
         false,
         0,
         10,
         {{1, Sign::Blocked},
          {2, Sign::Blocked},
          {3, Sign::Blocked, 0, 0, Mild},
          {4, Sign::Blocked},
          // The first automatic modal of a run opens at once: the last counts as -999 s.
          {5, Sign::Blocked, 0, 0, Strong, true},
          {6, Sign::Blocked, 0, 0, Strong},
          {49.9f, Sign::Blocked, 0, 0, Strong},
          {50, Sign::Blocked, 0, 0, Strong, true}}},
        {"an accepted move starts the refusal count over",
         false,
         0,
         10,
         {{1, Sign::Blocked},
          {2, Sign::Blocked},
          {3, Sign::Valid, 2, 1},
          {4, Sign::Blocked},
          {5, Sign::Blocked},
          {6, Sign::Blocked, 0, 0, Mild}}},
        {"the third visit of a state is a loop; the second loop within 45 s only shows the bubble",
         false,
         0,
         10,
         {{1, Sign::Valid, 2, 1},
          {2, Sign::Valid, 1, 2}, // back at the start: its second visit
          {3, Sign::Valid, 2, 3},
          {4, Sign::Valid, 1, 4, Loop, true},
          {5, Sign::Valid, 2, 5, Loop},
          {50, Sign::Valid, 2, 6, Loop, true}}},
        {"over the optimum by 12, once per attempt",
         false,
         0,
         10,
         {{1, Sign::Valid, 2, 21},
          {2, Sign::Valid, 3, 22, Over},
          {3, Sign::Valid, 4, 23},
          {4, Sign::Valid, 5, 30}}},
        {"idle at 25 s, then a refusal: no second idle nudge until a move is accepted",
         false,
         0,
         10,
         {{24.9f, Sign::Idle},
          {25, Sign::Idle, 0, 0, Idle},
          {26, Sign::Idle},
          {27, Sign::Blocked},
          {60, Sign::Idle},
          {61, Sign::Valid, 2, 1},
          {85.9f, Sign::Idle},
          {86, Sign::Idle, 0, 0, Idle}}},
        {"a refusal restarts the idle clock",
         false,
         0,
         10,
         {{20, Sign::Blocked}, {44.9f, Sign::Idle}, {45, Sign::Idle, 0, 0, Idle}}},
        {"restart nudges: many moves, or the second restart",
         false,
         0,
         10,
         {{1, Sign::Reset, 0, 3},
          {2, Sign::Reset, 0, 0, ResetB, true}, // the second restart
          {3, Sign::Reset, 0, 4, ResetB},       // within the cooldown
          {48, Sign::Reset, 0, 0, ResetB, true}}},
        {"the first restart after four moves", false, 0, 10, {{1, Sign::Reset, 0, 4, ResetB, true}}},
        {"the spent last hint step", false, 0, 10, {{1, Sign::SpentLast, 2, 1, Spent}, {2, Sign::Clear}}},
        {"nothing in the tutorial",
         true,
         0,
         1,
         {{1, Sign::Blocked},
          {2, Sign::Blocked},
          {3, Sign::Blocked},
          {4, Sign::Blocked},
          {5, Sign::Blocked},
          {6, Sign::Valid, 1, 20},
          {7, Sign::Valid, 1, 21},
          {8, Sign::SpentLast, 1, 22},
          {40, Sign::Idle},
          {41, Sign::Reset, 0, 9},
          {42, Sign::Reset, 0, 9}}},
        {"nothing while hint steps remain",
         false,
         2,
         1,
         {{1, Sign::Blocked},
          {2, Sign::Blocked},
          {3, Sign::Blocked},
          {4, Sign::Blocked},
          {5, Sign::Blocked},
          {6, Sign::Valid, 1, 20},
          {7, Sign::Valid, 1, 21},
          {8, Sign::Valid, 1, 22},
          {60, Sign::Idle},
          // The last hint step, spent, still says so.
          {61, Sign::SpentLast, 1, 23, Spent}}},
    };
    for (const NudgeScenario& sc : scenarios) {
        Play(sc);
    }
}

TEST(HintNudges, SignsOfAClearedChapterOrNoChapterShowNothing) {
    for (const NudgeContext ctx :
         {NudgeContext{true, false, true, 0}, NudgeContext{false, false, false, 0}}) {
        HintNudgeCounters state = HintNudgeCounters::Begin(1, 0.0f);
        float lastModal = NoAutoAdModalYet;
        for (int i = 0; i < 6; ++i) {
            if (auto n = NudgeAfterBlockedAttempt(state, ctx, 1.0f)) {
                EXPECT_FALSE(ApplyHintNudge(state, lastModal, ctx, *n, 1.0f).BubbleShown);
            }
        }
        EXPECT_FALSE(IdleNudgeDue(state, ctx, 100.0f).has_value());
        const HintNudge strong{Strong, true, "t", "l"};
        EXPECT_FALSE(ApplyHintNudge(state, lastModal, ctx, strong, 100.0f).BubbleShown);
        EXPECT_FALSE(state.IsHintNudgeHighlighted);
        EXPECT_EQ(lastModal, NoAutoAdModalYet);
    }
}

} // namespace
} // namespace Qiluan::Gameplay::Testing
