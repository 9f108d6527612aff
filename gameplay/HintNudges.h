// When a stuck player is nudged towards the hint offer: the signs (refusals in a row, a state reached for
// the third time, far more moves than the optimum, a long pause, restarts) and the cooldown that keeps the
// hint modal from opening by itself more than once every 45 seconds of real time. Pure rules over plain
// data; the caller passes the real time and shows what the rules decide.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace Qiluan::Gameplay {

inline constexpr float IdleStuckThresholdSec = 25.0f;
inline constexpr float AutoAdModalCooldownSec = 45.0f;
// How far over the chapter's optimum the move count may go before the player is offered help.
inline constexpr int OverOptimumMargin = 12;

// A nudge: the bubble next to the hint button and, for the strong signs, the hint modal's texts.
struct HintNudge {
    std::string Bubble;
    bool AutoPopupModal = false;
    std::string ModalTitle;
    std::string ModalLead;
    friend bool operator==(const HintNudge&, const HintNudge&) = default;
};

// What the chapter attempt looks like to the rules when a sign comes in.
struct NudgeContext {
    bool HasChapter = false;
    bool IsTutorial = false;
    bool IsCleared = false;
    int AdHintStepsRemaining = 0;
};

// The nudge bookkeeping of one chapter attempt; times are seconds of real time since start-up.
struct HintNudgeCounters {
    int ConsecutiveBlockedCount = 0;
    float LastValidMoveRealtime = 0.0f;
    bool IdleNudgeShownForCurrentMove = false;
    bool OverOptimalNudgeShown = false;
    // How often each packed state was reached in this attempt (the start counts once).
    std::unordered_map<uint64_t, int> VisitedStateCounts;
    bool IsHintNudgeHighlighted = false;
    std::string ActiveHintNudgeBubble; // empty while no bubble shows

    // A fresh attempt (chapter load or restart) from `initialState`, started at `now`.
    static HintNudgeCounters Begin(uint64_t initialState, float now);
};

// The run-wide modal cooldown: the real time of the last hint modal a nudge opened. The first automatic
// modal of a run may open at once.
inline constexpr float NoAutoAdModalYet = -999.0f;

// What showing a nudge did.
struct NudgeOutcome {
    bool BubbleShown = false;
    bool ModalOpened = false;
};

// Play starts (after the chapter intro): the idle clock starts now.
void NoteStartOfPlay(HintNudgeCounters& s, float now);

// A move that was accepted; `currentState` is the state it led to. Gives the nudge to show, if any.
std::optional<HintNudge> NudgeAfterValidProgress(HintNudgeCounters& s, const NudgeContext& ctx,
                                                 bool spentLastHintStep, uint64_t currentState, int moveCount,
                                                 int optimum, float now);
// A refused move, an unreachable tile or a still-sealed goal.
std::optional<HintNudge> NudgeAfterBlockedAttempt(HintNudgeCounters& s, const NudgeContext& ctx, float now);
// Once per frame while the chapter is played: the pause nudge, at most once per accepted move.
std::optional<HintNudge> IdleNudgeDue(HintNudgeCounters& s, const NudgeContext& ctx, float now);
// After a restart: `movesBefore` is the move count the restart threw away, `resetCount` the restarts of
// this chapter so far (this one included).
std::optional<HintNudge> NudgeAfterReset(const NudgeContext& ctx, int movesBefore, int resetCount);

// Shows a nudge: the bubble always (outside the tutorial, in an unfinished chapter), the modal only when
// asked for and the cooldown has run out.
NudgeOutcome ApplyHintNudge(HintNudgeCounters& s, float& lastAutoAdModalRealtime, const NudgeContext& ctx,
                            const HintNudge& nudge, float now);
void ClearNudge(HintNudgeCounters& s);

} // namespace Qiluan::Gameplay
