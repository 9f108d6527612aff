#include "gameplay/ChapterDistanceTables.h"

#include "engine/Background.h"

#include <system_error>

namespace Qiluan::Gameplay {

ChapterDistanceTables::ChapterDistanceTables(BuildFunction build, std::chrono::microseconds frameWaitBudget)
    : _build(std::move(build)), _frameWaitBudget(frameWaitBudget), _waitLeft(frameWaitBudget) {
    if (!_build) {
        _build = [](const Core::LevelDefinition& level) {
            return Core::DistanceTable::Build(level);
        };
    }
}

ChapterDistanceTables::~ChapterDistanceTables() {
    Clear();
}

void ChapterDistanceTables::Clear() {
    for (auto& [index, entry] : _entries) {
        if (entry.Pending.valid()) {
            entry.Pending.wait();
        }
    }
    _entries.clear();
}

void ChapterDistanceTables::Prepare(int chapterIndex, const Core::LevelDefinition& level) {
    Entry& entry = _entries[chapterIndex];
    if (entry.Ready || entry.Pending.valid() || entry.Failed) {
        return;
    }
    // The worker gets its own copy: the chapter's lookup indices are rebuilt lazily, and the game thread
    // keeps using its own chapter while the table is being built.
    auto built = std::make_unique<Built>();
    built->Level = level;
    auto work = [build = _build, built = std::move(built)]() mutable {
        const auto start = std::chrono::steady_clock::now();
        built->Table.emplace(build(built->Level));
        built->Milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return std::move(built);
    };
    if (!Engine::HasThreads) {
        // No thread to build on (the browser): build it now, while the chapter loads and a pause is expected
        // anyway (chapter 5's takes about 150 ms in a desktop browser), so that a paid hint is never left to
        // the bounded search, which finds no way from chapter 5's start.
        try {
            entry.Ready = work();
        } catch (const std::exception&) {
            entry.Failed = true;
        }
        return;
    }
    try {
        entry.Pending = std::async(std::launch::async, std::move(work));
    } catch (const std::system_error&) {
        // No thread to be had: the chapter is guided by the bounded search alone.
        entry.Failed = true;
    }
}

const Core::DistanceTable* ChapterDistanceTables::Find(int chapterIndex) {
    auto it = _entries.find(chapterIndex);
    if (it == _entries.end()) {
        return nullptr;
    }
    Entry& entry = it->second;
    if (!entry.Ready && entry.Pending.valid()) {
        const auto start = std::chrono::steady_clock::now();
        const std::future_status status = entry.Pending.wait_for(_waitLeft);
        const auto waited =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        _waitLeft = waited >= _waitLeft ? std::chrono::microseconds{0} : _waitLeft - waited;
        if (status != std::future_status::ready) {
            return nullptr;
        }
        try {
            entry.Ready = entry.Pending.get();
        } catch (const std::exception&) {
            // The build ran out of memory (or the like): the bounded search goes on answering.
            entry.Failed = true;
            return nullptr;
        }
    }
    return entry.Ready && entry.Ready->Table ? &*entry.Ready->Table : nullptr;
}

bool ChapterDistanceTables::IsReady(int chapterIndex) const {
    auto it = _entries.find(chapterIndex);
    if (it == _entries.end()) {
        return false;
    }
    return it->second.Ready != nullptr || it->second.Failed ||
           (it->second.Pending.valid() &&
            it->second.Pending.wait_for(std::chrono::seconds{0}) == std::future_status::ready);
}

bool ChapterDistanceTables::IsBuilding(int chapterIndex) const {
    auto it = _entries.find(chapterIndex);
    return it != _entries.end() && !IsReady(chapterIndex) && it->second.Pending.valid();
}

double ChapterDistanceTables::BuildMilliseconds(int chapterIndex) const {
    auto it = _entries.find(chapterIndex);
    return it != _entries.end() && it->second.Ready ? it->second.Ready->Milliseconds : -1.0;
}

GuidedStepAnswer ChapterDistanceTables::NextOptimalStep(int chapterIndex, const Core::LevelDefinition& level,
                                                        Core::PuzzleState state) {
    if (const Core::DistanceTable* table = Find(chapterIndex); table != nullptr && table->Contains(state)) {
        return {table->NextStep(state), GuideSource::Table};
    }
    const Core::SolverReport report =
        Core::PuzzleSolver::SolveFromState(level, state, GuidanceSearchBound, false);
    GuidedStepAnswer answer{std::nullopt, GuideSource::BoundedSearch};
    if (report.Solvable && !report.Solution.empty()) {
        answer.Step = report.Solution.front();
    }
    return answer;
}

RemainingStepsAnswer ChapterDistanceTables::RemainingOptimalSteps(int chapterIndex,
                                                                  const Core::LevelDefinition& level,
                                                                  Core::PuzzleState state) {
    if (const Core::DistanceTable* table = Find(chapterIndex); table != nullptr && table->Contains(state)) {
        return {table->DistanceToGoal(state), GuideSource::Table};
    }
    const Core::SolverReport report =
        Core::PuzzleSolver::SolveFromState(level, state, LiveCountSearchBound, false);
    return {report.Solvable ? report.ShortestMacroSteps : -1, GuideSource::BoundedSearch};
}

} // namespace Qiluan::Gameplay
