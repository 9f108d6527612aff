// The designer's text view of a solver report.
#include "PuzzleSolver.h"

namespace Qiluan::Core {

// Only reads the report, so one without a solution still gets both summary lines, followed
// directly by its diagnostics.
std::string PuzzleSolver::FormatReport(const SolverReport& r) {
    std::string out;
    out += "=== " + r.LevelId + " ===\n";
    // The std::string wrapper is needed because + cannot join a string literal to the plain
    // character pointer the conditional yields.
    out += "Solvable: " + std::string(r.Solvable ? "True" : "False") +
           " | MinMacroSteps: " + std::to_string(r.ShortestMacroSteps) +
           " | MechOps: " + std::to_string(r.MechanismOpsInSolution) +
           " | Triggers: " + std::to_string(r.SealOrPortalTriggersInSolution) +
           " | OpticalCrossings: " + std::to_string(r.OpticalCrossingsInSolution) + "\n";
    out += "ReachableStatesExplored: " + std::to_string(r.VisitedStates) +
           " | Collisions: " + std::to_string(r.CollisionErrors) +
           " | Occlusions: " + std::to_string(r.OcclusionWarnings) + "\n";
    for (size_t i = 0; i < r.Solution.size(); ++i) {
        std::string number = std::to_string(i + 1);
        if (number.size() < 2) {
            // Right-aligns numbers to two characters: 9 becomes " 9" and 10 stays. The size test
            // above also keeps the unsigned subtraction from wrapping at 100 and beyond.
            number.insert(0, 2 - number.size(), ' ');
        }
        out += "  " + number + ". " + r.Solution[i].Note + "\n";
    }
    for (const std::string& message : r.Diagnostics) {
        out += "  [DIAG] " + message + "\n";
    }
    return out;
}

} // namespace Qiluan::Core
