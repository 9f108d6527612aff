// The breadth-first search itself; the audit and the report text live in their own files.
#include "PuzzleSolver.h"

#include "PuzzleGraphEngine.h"
#include "PuzzleMoveGenerator.h"
#include "StateTables.h"

#include <algorithm>

namespace Qiluan::Core {

SolverReport PuzzleSolver::SolveExact(const LevelDefinition& level, int32_t maxStates) {
    level.RebuildIndices();
    return SolveFromState(level, PuzzleState::CreateInitial(level), maxStates, true);
}

SolverReport PuzzleSolver::SolveFromState(const LevelDefinition& level, PuzzleState start, int32_t maxStates,
                                          bool auditGeometry) {
    level.RebuildIndices();
    SolverReport report;
    report.LevelId = level.Id;
    if (PuzzleGraphEngine::Has3DCollision(level, start)) {
        report.CollisionErrors += 1;
        report.Diagnostics.push_back("Initial state has 3D block collision!");
        return report;
    }

    PuzzleMoveGenerator generator(level);
    // Visited states in the order they were first reached: this is also the queue.
    std::vector<uint64_t> states{start.Packed};
    std::vector<int32_t> configOf{generator.ConfigIndexOf(start)};
    std::vector<uint32_t> parent{0};
    std::vector<uint32_t> stepCode{0};
    // Dense state numbers turn the visited set into a small bitmap; chapters with too many seals or tiles
    // for compact numbers keep a hashed set of the raw states.
    const bool dense = generator.EnableDenseKeys(start);
    DenseStateSet denseVisited(dense ? generator.KeysPerConfig() * 64u : 0u);
    StateSet visited(dense ? 16 : 4096);
    const auto insert = [&](uint64_t state, int32_t config) {
        return dense ? denseVisited.Insert(generator.DenseKey(PuzzleState(state), config))
                     : visited.Insert(state);
    };
    insert(start.Packed, configOf[0]);
    // A hashed visited set is far larger than the cache, so the moves of the next state are generated (a
    // pure step) and their probes started while the current state's moves are being inserted.
    std::vector<PuzzleMoveGenerator::Move> moves;
    std::vector<PuzzleMoveGenerator::Move> upcoming;
    bool upcomingReady = false;
    const auto generate = [&](size_t index, std::vector<PuzzleMoveGenerator::Move>& out) {
        out.clear();
        generator.AppendMoves(PuzzleState(states[index]), configOf[index], out);
        if (!dense) {
            for (const PuzzleMoveGenerator::Move& move : out) {
                visited.Prefetch(move.Next);
            }
        }
    };
    const int64_t limit = maxStates;
    size_t head = 0;
    int64_t goalIndex = -1;
    while (static_cast<int64_t>(states.size()) < limit) {
        const size_t curIndex = head++;
        if (generator.IsGoal(PuzzleState(states[curIndex]))) {
            goalIndex = static_cast<int64_t>(curIndex);
            break;
        }
        if (!upcomingReady) {
            generate(curIndex, moves);
        } else {
            std::swap(moves, upcoming);
        }
        upcomingReady = head < states.size();
        if (upcomingReady) {
            generate(head, upcoming);
        }
        for (const PuzzleMoveGenerator::Move& move : moves) {
            if (insert(move.Next, move.Config)) {
                states.push_back(move.Next);
                configOf.push_back(move.Config);
                parent.push_back(static_cast<uint32_t>(curIndex));
                stepCode.push_back(move.Code);
            }
        }
        if (head == states.size()) {
            break;
        }
    }

    report.VisitedStates = static_cast<int32_t>(states.size());
    if (goalIndex < 0) {
        report.Solvable = false;
        if (static_cast<int64_t>(states.size()) < limit) {
            report.Diagnostics.push_back("Exhausted all " + std::to_string(states.size()) +
                                         " reachable states; goal unreachable");
        } else {
            report.Diagnostics.push_back("Hit maxStates=" + std::to_string(maxStates) +
                                         " without finding goal");
        }
        return report;
    }

    report.Solvable = true;
    for (size_t i = static_cast<size_t>(goalIndex); i != 0; i = parent[i]) {
        report.Solution.push_back(PuzzleMoveGenerator::DecodeStep(level, PuzzleState(states[parent[i]]),
                                                                  PuzzleState(states[i]), stepCode[i]));
    }
    std::reverse(report.Solution.begin(), report.Solution.end());
    report.ShortestMacroSteps = static_cast<int32_t>(report.Solution.size());
    for (const SolverStep& step : report.Solution) {
        if (step.Kind == SolverActionKind::OperateMechanism) {
            report.MechanismOpsInSolution += 1;
            continue;
        }
        const NodeDef* node = level.GetNode(step.TargetId);
        if (node != nullptr && PuzzleGraphEngine::IsInteractiveTriggerNode(*node)) {
            report.SealOrPortalTriggersInSolution += 1;
        }
        if (step.UsedOptical) {
            report.OpticalCrossingsInSolution += 1;
        }
    }
    if (auditGeometry) {
        AuditSolutionGeometry(level, start, report.Solution, report);
    }
    return report;
}

} // namespace Qiluan::Core
