// Exact distance-to-goal of every state a player can reach from a chapter's start (the solver's moves, and
// stopping on any plain tile on the way), for instant optimal next steps
// (paid hints must never be missing where a solution exists, whatever the solver's state bound).
#pragma once

#include "LevelDefinition.h"
#include "PuzzleMoveGenerator.h"
#include "PuzzleSolver.h"
#include "PuzzleState.h"
#include "StateTables.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Qiluan::Core {

class DistanceTable {
public:
    static constexpr int32_t Unreachable = -1;

    // Enumerates every state reachable from the chapter's initial state (or from `start`) by the solver's
    // own moves and by walks to plain tiles; distances count the solver's moves only. The level must outlive
    // the table and stay unchanged.
    static DistanceTable Build(const LevelDefinition& level);
    static DistanceTable Build(const LevelDefinition& level, PuzzleState start);

    size_t StateCount() const { return _states.size(); }
    bool Contains(PuzzleState state) const;
    // Moves to the nearest goal state; Unreachable when no goal can be reached or the state is unknown.
    int32_t DistanceToGoal(PuzzleState state) const;
    // The first move in the solver's generation order that brings the state one step closer: the first step
    // of the solver's shortest solution. Nothing on a goal state, an unknown state or without a solution.
    // Regenerates the state's moves through the table's own generator, so queries are not thread-safe.
    std::optional<SolverStep> NextStep(PuzzleState state) const;

private:
    static constexpr uint32_t NotFound = UINT32_MAX;

    explicit DistanceTable(const LevelDefinition& level);
    uint32_t FindOrInsert(uint64_t state, int32_t config, uint32_t index);
    uint32_t Find(uint64_t state, int32_t config) const;
    uint32_t IndexOf(PuzzleState state) const;

    const LevelDefinition* _level = nullptr;
    std::unique_ptr<PuzzleMoveGenerator> _generator;
    std::unique_ptr<std::vector<PuzzleMoveGenerator::Move>> _scratch;
    // State numbers by dense key when the chapter allows it, by hashing otherwise.
    bool _dense = false;
    DenseStateIndex _denseIndex;
    PartitionedStateIndex _index;
    std::vector<uint64_t> _states;
    std::vector<int32_t> _distance;
};

} // namespace Qiluan::Core
