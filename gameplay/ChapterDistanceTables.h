// The exact optimal next step and remaining count for guidance and hints, from each chapter's distance
// table. A table is built on a worker thread when its chapter loads (the largest takes tens of milliseconds,
// far more on a slow phone) from the worker's own copy of the chapter, and kept for later visits; where
// there are no threads (the browser) it is built at once, during the load. A query waits for an unfinished
// table only within a small per-frame budget; until the table is ready, and for a state the table does not
// hold, the answer comes from the solver's bounded search.
#pragma once

#include "core/DistanceTable.h"
#include "core/LevelDefinition.h"
#include "core/PuzzleSolver.h"
#include "core/PuzzleState.h"

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace Qiluan::Gameplay {

// Visited-state bounds of the fallback search: for the beacon's step and for the live remaining count.
inline constexpr int32_t GuidanceSearchBound = 120000;
inline constexpr int32_t LiveCountSearchBound = 80000;

enum class GuideSource { None, Table, BoundedSearch };

struct GuidedStepAnswer {
    std::optional<Core::SolverStep> Step;
    GuideSource Source = GuideSource::None;
};

struct RemainingStepsAnswer {
    int32_t Steps = -1; // -1: no solution known
    GuideSource Source = GuideSource::None;
};

class ChapterDistanceTables {
public:
    // Builds a table from a chapter; the default runs DistanceTable::Build. Tests pass their own to hold a
    // build back.
    using BuildFunction = std::function<Core::DistanceTable(const Core::LevelDefinition&)>;
    static constexpr std::chrono::microseconds DefaultFrameWaitBudget{8000};

    explicit ChapterDistanceTables(BuildFunction build = {},
                                   std::chrono::microseconds frameWaitBudget = DefaultFrameWaitBudget);
    // Waits for builds still running: their threads use only what they own.
    ~ChapterDistanceTables();
    ChapterDistanceTables(const ChapterDistanceTables&) = delete;
    ChapterDistanceTables& operator=(const ChapterDistanceTables&) = delete;

    // Starts building the table of chapter `chapterIndex` from a copy of `level`, unless it is built or
    // being built already.
    void Prepare(int chapterIndex, const Core::LevelDefinition& level);
    // Forgets every table (the chapters changed).
    void Clear();
    // Builds started from now on use `build` (tests hold a build back with it).
    void SetBuildFunction(BuildFunction build) { _build = std::move(build); }
    // How long one frame may wait for unfinished tables, from the next frame on.
    void SetFrameWaitBudget(std::chrono::microseconds budget) { _frameWaitBudget = budget; }
    // A new frame: the wait budget starts over.
    void BeginFrame() { _waitLeft = _frameWaitBudget; }

    // The table of a chapter when it is ready, waiting within what is left of this frame's budget.
    const Core::DistanceTable* Find(int chapterIndex);
    // The chapter's build has finished: Find answers at once (with the table, or null if the build failed).
    bool IsReady(int chapterIndex) const;
    // The chapter's build was started and has not finished: until it does, a query falls back on the
    // bounded search (tens of milliseconds in the larger chapters).
    bool IsBuilding(int chapterIndex) const;
    // Wall-clock build time of a finished table in milliseconds, -1 while unknown.
    double BuildMilliseconds(int chapterIndex) const;

    // The first step of a shortest solution from `state`; nothing on a goal state or without a solution.
    GuidedStepAnswer NextOptimalStep(int chapterIndex, const Core::LevelDefinition& level,
                                     Core::PuzzleState state);
    // The number of moves of a shortest solution from `state`.
    RemainingStepsAnswer RemainingOptimalSteps(int chapterIndex, const Core::LevelDefinition& level,
                                               Core::PuzzleState state);

private:
    // A finished table together with the chapter copy it points into.
    struct Built {
        Core::LevelDefinition Level;
        std::optional<Core::DistanceTable> Table;
        double Milliseconds = 0.0;
    };
    struct Entry {
        std::future<std::unique_ptr<Built>> Pending;
        std::unique_ptr<Built> Ready;
        bool Failed = false; // no table will come: the bounded search answers for good
    };

    BuildFunction _build;
    std::chrono::microseconds _frameWaitBudget;
    std::chrono::microseconds _waitLeft;
    std::map<int, Entry> _entries;
};

} // namespace Qiluan::Gameplay
