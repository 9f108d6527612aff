// Replays a solution through the rules and reports collisions and tiles hidden behind other tiles.
#include "PuzzleGraphEngine.h"
#include "PuzzleMove.h"
#include "PuzzleSolver.h"

namespace Qiluan::Core {

void PuzzleSolver::AuditSolutionGeometry(const LevelDefinition& level, PuzzleState start,
                                         const std::vector<SolverStep>& steps, SolverReport& report) {
    PuzzleState s = start;
    size_t i = 0;
    while (true) {
        CheckStateOcclusion(level, s, static_cast<int32_t>(i), report);
        if (i == steps.size()) {
            return;
        }
        const MoveResult move = ApplyMove(level, s, Move::FromStep(steps[i]));
        ++i;
        if (!move.Ok()) {
            report.CollisionErrors += 1;
            report.Diagnostics.push_back("Step " + std::to_string(i) +
                                         " replay failed: " + std::string(move.Reason()));
            return;
        }
        s = move.After;
        if (PuzzleGraphEngine::Has3DCollision(level, s)) {
            report.CollisionErrors += 1;
            report.Diagnostics.push_back("3D collision detected at step " + std::to_string(i));
        }
    }
}

void PuzzleSolver::CheckStateOcclusion(const LevelDefinition& level, PuzzleState state, int32_t stepIdx,
                                       SolverReport& report) {
    // Shares its indices with level.Nodes, so each position is computed once per state rather than
    // once per pair.
    std::vector<Int3> positions;
    positions.reserve(level.Nodes.size());
    for (const NodeDef& node : level.Nodes) {
        positions.push_back(PuzzleGraphEngine::GetWorldPos(level, state, node));
    }
    for (size_t i = 0; i < level.Nodes.size(); ++i) {
        const NodeDef& hidden = level.Nodes[i];
        // This filter applies to the covered tile alone: a decorative tile, or one not facing up,
        // can still count as the one in front.
        if (hidden.Kind == NodeKind::Decorative ||
            PuzzleGraphEngine::GetWorldNormal(level, state, hidden) != Int3::Up) {
            continue;
        }
        for (size_t j = 0; j < level.Nodes.size(); ++j) {
            if (j == i) {
                continue;
            }
            int32_t k = 0;
            // The hidden tile lies k steps deeper along the view ray, so the other one covers it on screen.
            if (!Int3::TryGetIsoDepthShift(positions[i] - positions[j], k) || k < 1) {
                continue;
            }
            // Counts pairs, not tiles: a tile behind two others adds 2, and adds them again in
            // every state where that holds.
            report.OcclusionWarnings += 1;
            // Only the text is capped: with 11 entries a twelfth is still added, with 12 none,
            // while the count above goes on. Collision messages skip this limit.
            if (report.Diagnostics.size() <= 11) {
                report.Diagnostics.push_back("Step " + std::to_string(stepIdx) + ": Node " +
                                             std::to_string(level.Nodes[j].Id) + " at " +
                                             positions[j].ToString() + " occludes walkable Node " +
                                             std::to_string(hidden.Id) + " at " + positions[i].ToString() +
                                             " (k=" + std::to_string(k) + ")");
            }
        }
    }
}

} // namespace Qiluan::Core
