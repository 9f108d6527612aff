#include "gameplay/HintNudges.h"

#include "gameplay/GameplayTexts.h"

namespace Qiluan::Gameplay {

namespace T = Texts;

namespace {

HintNudge Bubble(std::string_view text) {
    return HintNudge{std::string(text), false, {}, {}};
}

HintNudge WithModal(std::string_view text, std::string_view title, std::string_view lead) {
    return HintNudge{std::string(text), true, std::string(title), std::string(lead)};
}

bool NudgesAllowed(const NudgeContext& ctx) {
    return ctx.HasChapter && !ctx.IsTutorial && !ctx.IsCleared;
}

} // namespace

HintNudgeCounters HintNudgeCounters::Begin(uint64_t initialState, float now) {
    HintNudgeCounters s;
    s.LastValidMoveRealtime = now;
    s.VisitedStateCounts[initialState] = 1;
    return s;
}

void NoteStartOfPlay(HintNudgeCounters& s, float now) {
    s.LastValidMoveRealtime = now;
    s.IdleNudgeShownForCurrentMove = false;
}

std::optional<HintNudge> NudgeAfterValidProgress(HintNudgeCounters& s, const NudgeContext& ctx,
                                                 bool spentLastHintStep, uint64_t currentState, int moveCount,
                                                 int optimum, float now) {
    s.ConsecutiveBlockedCount = 0;
    s.LastValidMoveRealtime = now;
    s.IdleNudgeShownForCurrentMove = false;
    if (!NudgesAllowed(ctx)) {
        return std::nullopt;
    }
    if (spentLastHintStep) {
        return Bubble(T::SpentLastHintBubble);
    }
    // Counted even while hint steps remain, so a loop through a state seen during the hint still counts.
    const int visits = ++s.VisitedStateCounts[currentState];
    if (ctx.AdHintStepsRemaining > 0) {
        return std::nullopt;
    }
    if (visits >= 3) {
        return WithModal(T::LoopBubble, T::LoopTitle, T::LoopLead);
    }
    if (!s.OverOptimalNudgeShown && moveCount >= optimum + OverOptimumMargin) {
        s.OverOptimalNudgeShown = true;
        return Bubble(T::OverOptimumBubble);
    }
    return std::nullopt;
}

std::optional<HintNudge> NudgeAfterBlockedAttempt(HintNudgeCounters& s, const NudgeContext& ctx, float now) {
    if (!NudgesAllowed(ctx) || ctx.AdHintStepsRemaining > 0) {
        return std::nullopt;
    }
    ++s.ConsecutiveBlockedCount;
    // The idle clock restarts, but the idle nudge stays spent until a move is accepted.
    s.LastValidMoveRealtime = now;
    if (s.ConsecutiveBlockedCount == 3) {
        return Bubble(T::BlockedMildBubble);
    }
    if (s.ConsecutiveBlockedCount >= 5) {
        return WithModal(T::BlockedStrongBubble, T::BlockedStrongTitle, T::BlockedStrongLead);
    }
    return std::nullopt;
}

std::optional<HintNudge> IdleNudgeDue(HintNudgeCounters& s, const NudgeContext& ctx, float now) {
    if (!NudgesAllowed(ctx) || ctx.AdHintStepsRemaining > 0 || s.IdleNudgeShownForCurrentMove ||
        now - s.LastValidMoveRealtime < IdleStuckThresholdSec) {
        return std::nullopt;
    }
    s.IdleNudgeShownForCurrentMove = true;
    return Bubble(T::IdleBubble);
}

std::optional<HintNudge> NudgeAfterReset(const NudgeContext& ctx, int movesBefore, int resetCount) {
    if (!ctx.HasChapter || ctx.IsTutorial || (movesBefore <= 3 && resetCount <= 1)) {
        return std::nullopt;
    }
    return WithModal(T::ResetBubble, T::ResetTitle, T::ResetLead);
}

NudgeOutcome ApplyHintNudge(HintNudgeCounters& s, float& lastAutoAdModalRealtime, const NudgeContext& ctx,
                            const HintNudge& nudge, float now) {
    NudgeOutcome out;
    if (!NudgesAllowed(ctx)) {
        return out;
    }
    s.ActiveHintNudgeBubble = nudge.Bubble;
    s.IsHintNudgeHighlighted = true;
    out.BubbleShown = true;
    if (nudge.AutoPopupModal && now - lastAutoAdModalRealtime >= AutoAdModalCooldownSec) {
        lastAutoAdModalRealtime = now;
        out.ModalOpened = true;
    }
    return out;
}

void ClearNudge(HintNudgeCounters& s) {
    s.ActiveHintNudgeBubble.clear();
    s.IsHintNudgeHighlighted = false;
}

} // namespace Qiluan::Gameplay
