// The guidance part of the game: what outlives one chapter attempt of hint grants, stuck-player nudges and
// the beacon over the next optimal step (the per-attempt counters are in PlaySession). The rules are in
// HintNudges, GuidancePrompts and ChapterDistanceTables; the controller applies them
// (TangGameControllerGuidance.cpp).
#pragma once

#include "gameplay/ChapterDistanceTables.h"
#include "gameplay/HintNudges.h"

#include "engine/Math.h"

#include <cstdint>

namespace Qiluan::Gameplay {

// The chapter attempt a rewarded video was asked for; its grant counts only while that attempt lasts.
struct HintRequestTicket {
    int ChapterIndex = -1;
    uint64_t Attempt = 0;
};

struct GuidanceState {
    // Real time of the last hint modal opened by a nudge (far in the past: none yet).
    float LastAutoAdModalRealtime = NoAutoAdModalYet;
    // Exact next steps and remaining counts, one table per chapter once it has been loaded.
    ChapterDistanceTables Tables;
    // Where the last guided step or live count came from (the table, or the bounded search meanwhile).
    GuideSource LastSource = GuideSource::None;
    // Where the beacon was last put: a tile or handle that the last move sets easing keeps moving after the
    // refresh, and the beacon follows it there.
    glm::vec3 BeaconShownAt{0.0f};
    // Guidance was due while the chapter's table was still being built and the bounded search found no way
    // (chapter 5's start): the beacon, and the grant's prompt if one was due, come once the table is ready.
    bool RefreshWhenTableReady = false;
    bool AnnounceWhenTableReady = false;
    // The shown step has been logged for script authors (it is, once its target is at rest).
    bool GuidedStepLogged = true;
};

} // namespace Qiluan::Gameplay
