// Exact breadth-first solver over packed puzzle states: shortest solutions for guidance and hints, and a
// geometry audit with a text report for the chapter designer.
#pragma once

#include "LevelDefinition.h"
#include "PuzzleState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Qiluan::Core {

enum class SolverActionKind : int32_t { OperateMechanism = 0, WalkToNode = 1 };

struct SolverStep {
    SolverActionKind Kind = SolverActionKind::OperateMechanism;
    int32_t TargetId = 0;     // mechanism id (operate) or node id (walk)
    int32_t Delta = 0;        // +1 or -1 for an operation, 0 for a walk
    bool UsedOptical = false; // walks only: the route crossed an optical seam
    std::string Note;
    friend bool operator==(const SolverStep&, const SolverStep&) = default;
};

struct SolverReport {
    std::string LevelId;
    bool Solvable = false;
    int32_t ShortestMacroSteps = 0;
    int32_t MechanismOpsInSolution = 0;
    int32_t SealOrPortalTriggersInSolution = 0;
    int32_t OpticalCrossingsInSolution = 0;
    int32_t VisitedStates = 0;
    int32_t CollisionErrors = 0;
    int32_t OcclusionWarnings = 0;
    std::vector<SolverStep> Solution;
    std::vector<std::string> Diagnostics;
};

class PuzzleSolver {
public:
    PuzzleSolver() = delete;

    // Design-time entry: solves from the chapter's initial state and audits the solution's geometry.
    static SolverReport SolveExact(const LevelDefinition& level, int32_t maxStates);
    // Shortest solution from `start`, visiting at most about `maxStates` states.
    static SolverReport SolveFromState(const LevelDefinition& level, PuzzleState start, int32_t maxStates,
                                       bool auditGeometry);
    // Multi-line text of a report, every line ended by a line break.
    static std::string FormatReport(const SolverReport& r);

private:
    static void AuditSolutionGeometry(const LevelDefinition& level, PuzzleState start,
                                      const std::vector<SolverStep>& steps, SolverReport& report);
    static void CheckStateOcclusion(const LevelDefinition& level, PuzzleState state, int32_t stepIdx,
                                    SolverReport& report);
};

} // namespace Qiluan::Core
