// A deliberately plain transcription of the walk graph and the solver, used only to check the cached,
// hashed versions in the core against: quadratic pair tests, hash maps and strings everywhere.
#pragma once

#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleMove.h"
#include "core/PuzzleSolver.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace Reference {

using namespace Qiluan::Core;

// Edges of every graph node, by testing all ordered pairs in list order.
inline std::vector<std::pair<int32_t, std::vector<GraphEdge>>> BuildAdjacency(const LevelDefinition& level,
                                                                              PuzzleState state);

// How a state was first reached: Prev is the packed state before it and Step the move between
// them. The start state is its own Prev.
struct Transition {
    uint64_t Prev = 0;
    SolverStep Step;
};

// One step of the walk graph, transcribed case by case.
inline bool Optical(Int3 stepDir, Int3 diff, int32_t& k) {
    // Callers test for the direct neighbour first, so this decides just the links that exist on
    // screen. k is an output that may be written even when the answer is false.
    if (!Int3::TryGetIsoDepthShift(diff, k) || k == 0 || k > 10 || k < -10) {
        return false;
    }
    // Walking a seam back negates both the step and diff. A seam taken to the Right with k = 4
    // therefore needs k = -4 to the Left, and the sign rule accepts both ways.
    return (stepDir == Int3::Right || stepDir == Int3::Forward) ? k > 0 : k < 0;
}

// Tests the single directed step from a to b, with A and B as world positions and dA and dB as the
// stairs' world directions, Int3::Zero for other kinds. The first rule that matches wins, and e is
// written just on success.
inline bool Connect(const NodeDef& a, Int3 A, Int3 dA, const NodeDef& b, Int3 B, Int3 dB, GraphEdge& e) {
    int32_t k = 0;
    const auto make = [&](EdgeKind kind, int32_t depth, Int3 step) {
        e = {a.Id, b.Id, kind, depth, step};
        return true;
    };
    const bool as = a.Kind == NodeKind::Stair, bs = b.Kind == NodeKind::Stair;
    // Two stairs join only as one straight flight: same direction, and b one cell ahead and up or
    // one cell behind and down. Stairs never join each other optically.
    if (as && bs) {
        if (dA != dB) {
            return false;
        }
        if (B == A + dA + Int3::Up) {
            return make(EdgeKind::Stair, 0, dA);
        }
        if (B == A - dA + Int3::Down) {
            return make(EdgeKind::Stair, 0, -dA);
        }
        return false;
    }
    if (as) {
        // The upper exit of a stair lies ahead at the stair's own height, the lower exit behind it
        // and one cell down. For each exit the real neighbour is tried before the optical one.
        Int3 x = A + dA;
        if (B == x) {
            return make(EdgeKind::Stair, 0, dA);
        }
        if (Optical(dA, B - x, k)) {
            return make(EdgeKind::OpticalIllusion, k, dA);
        }
        x = A - dA + Int3::Down;
        if (B == x) {
            return make(EdgeKind::Stair, 0, -dA);
        }
        if (Optical(-dA, B - x, k)) {
            return make(EdgeKind::OpticalIllusion, k, -dA);
        }
        return false;
    }
    if (bs) {
        // Mirror of the case above, seen from the flat tile. If a is at the stair's upper exit,
        // then A = B + dB, so b is found at A - dB and the step runs downhill as -dB. The second
        // half is the climb from the lower exit.
        Int3 x = A - dB;
        if (B == x) {
            return make(EdgeKind::Stair, 0, -dB);
        }
        if (Optical(-dB, B - x, k)) {
            return make(EdgeKind::OpticalIllusion, k, -dB);
        }
        x = A + dB + Int3::Up;
        if (B == x) {
            return make(EdgeKind::Stair, 0, dB);
        }
        if (Optical(dB, B - x, k)) {
            return make(EdgeKind::OpticalIllusion, k, dB);
        }
        return false;
    }
    // When several directions would match, the first in the order of HorizontalDirs sets the kind
    // and step of the edge.
    for (const Int3 d : Int3::HorizontalDirs) {
        const Int3 x = A + d;
        if (B == x) {
            return make(EdgeKind::Physical, 0, d);
        }
        if (Optical(d, B - x, k)) {
            return make(EdgeKind::OpticalIllusion, k, d);
        }
    }
    return false;
}

// Nodes that are decorative or do not face up in this state get no entry. A node that faces up but
// has no neighbours keeps an entry with an empty list, which lets Moves tell the two apart.
inline std::vector<std::pair<int32_t, std::vector<GraphEdge>>> BuildAdjacency(const LevelDefinition& level,
                                                                              PuzzleState state) {
    struct G {
        const NodeDef* n;
        Int3 pos, dir;
    };
    std::vector<G> nodes;
    for (const NodeDef& n : level.Nodes) {
        if (n.Kind != NodeKind::Decorative &&
            PuzzleGraphEngine::GetWorldNormal(level, state, n) == Int3::Up) {
            nodes.push_back({&n, PuzzleGraphEngine::GetWorldPos(level, state, n),
                             n.Kind == NodeKind::Stair ? PuzzleGraphEngine::GetWorldStairDir(level, state, n)
                                                       : Int3::Zero});
        }
    }
    std::vector<std::pair<int32_t, std::vector<GraphEdge>>> result;
    for (const G& a : nodes) {
        std::vector<GraphEdge> edges;
        for (const G& b : nodes) {
            // A portal gets no walk edge to its own partner, even if the two tiles touch. Passing
            // through is left to ApplyArrivalTrigger.
            if (&a == &b || (a.n->Kind == NodeKind::Portal && a.n->PortalPairNodeId == b.n->Id)) {
                continue;
            }
            GraphEdge e;
            if (Connect(*a.n, a.pos, a.dir, *b.n, b.pos, b.dir, e)) {
                edges.push_back(e);
            }
        }
        result.emplace_back(a.n->Id, edges);
    }
    return result;
}

// Tests a range of numeric NodeKind values, so reordering that enum changes which nodes count as
// triggers. A null node is no trigger.
inline bool IsTrigger(const NodeDef* n) {
    return n != nullptr && static_cast<int>(n->Kind) >= 4 && static_cast<int>(n->Kind) <= 8;
}

// Every move of `cur` in generation order, as (next state, step with note).
inline std::vector<std::pair<PuzzleState, SolverStep>> Moves(const LevelDefinition& level, PuzzleState cur) {
    std::vector<std::pair<PuzzleState, SolverStep>> out;
    for (const MechanismDef& m : level.Mechanisms) {
        if (!m.PlayerControllable) {
            continue;
        }
        for (const int delta : {1, -1}) {
            const MoveResult turned = ApplyMove(level, cur, Move::Operate(m.Id, delta));
            if (turned.Ok()) {
                const PuzzleState next = turned.After;
                out.push_back({next,
                               {SolverActionKind::OperateMechanism, m.Id, delta, false,
                                "Op(" + level.GetMechanism(m.Id)->Name + (delta > 0 ? " +1" : " -1") +
                                    " -> st=" + std::to_string(next.GetMechState(m.Id)) + ")"}});
            }
        }
    }
    const auto adjacency = BuildAdjacency(level, cur);
    std::unordered_map<int32_t, const std::vector<GraphEdge>*> edgesOf;
    for (const auto& [id, edges] : adjacency) {
        edgesOf[id] = &edges;
    }
    const int32_t a = cur.PlayerNodeId();
    if (!edgesOf.count(a)) {
        return out;
    }
    std::deque<int32_t> queue{a};
    std::unordered_map<int32_t, bool> optical{{a, false}};
    const bool startFlag = IsTrigger(level.GetNode(a));
    bool plainUsed = false;
    while (!queue.empty()) {
        const int32_t n = queue.front();
        queue.pop_front();
        if (n != a) {
            const NodeDef* N = level.GetNode(n);
            const bool plain = !IsTrigger(N) && N->MechanismId < 0;
            if (!plain || (startFlag && !plainUsed)) {
                bool triggered = false;
                std::string description;
                const PuzzleState next =
                    PuzzleGraphEngine::ApplyArrivalTrigger(level, cur, n, triggered, description);
                out.push_back({next,
                               {SolverActionKind::WalkToNode, n, 0, optical[n],
                                "Walk(->node " + std::to_string(n) + ":" +
                                    std::string(PuzzleGraphEngine::NodeKindName(N->Kind)) + ")" +
                                    (optical[n] ? " [OPTICAL]" : "") +
                                    (description.empty() ? "" : " (" + description + ")")}});
                if (IsTrigger(N)) {
                    continue;
                }
                if (plain) {
                    plainUsed = true;
                }
            }
        }
        for (const GraphEdge& e : *edgesOf[n]) {
            const bool d = e.Kind == EdgeKind::OpticalIllusion || optical[n];
            if (!optical.count(e.ToId)) {
                optical[e.ToId] = d;
                queue.push_back(e.ToId);
            } else if (!d && optical[e.ToId]) {
                optical[e.ToId] = false;
            }
        }
    }
    return out;
}

// The search of the solver without the geometry audit, literally.
inline SolverReport SolveFromState(const LevelDefinition& level, PuzzleState start, int32_t maxStates) {
    SolverReport report;
    report.LevelId = level.Id;
    if (PuzzleGraphEngine::Has3DCollision(level, start)) {
        report.CollisionErrors = 1;
        report.Diagnostics.push_back("Initial state has 3D block collision!");
        return report;
    }
    std::deque<PuzzleState> queue{start};
    std::unordered_map<uint64_t, Transition> visited;
    visited[start.Packed] = {start.Packed, {}};
    bool solved = false;
    PuzzleState cur;
    // The limit is tested before a state is taken, not at each insertion, so one expansion can
    // push the count past maxStates. With maxStates = 1 nothing is searched, since the start
    // already counts as visited.
    while (static_cast<int64_t>(visited.size()) < maxStates) {
        cur = queue.front();
        queue.pop_front();
        // The goal is tested when a state leaves the queue. States leave in order of distance from
        // the start, so the first goal found has the fewest moves.
        if (PuzzleGraphEngine::IsGoalReached(level, cur)) {
            solved = true;
            break;
        }
        for (auto& [next, step] : Moves(level, cur)) {
            if (!visited.count(next.Packed)) {
                visited[next.Packed] = {cur.Packed, step};
                queue.push_back(next);
            }
        }
        if (queue.empty()) {
            break;
        }
    }
    report.VisitedStates = static_cast<int32_t>(visited.size());
    if (!solved) {
        // The message follows from the count, not from how the loop ended. If exactly 10 states
        // are reachable and maxStates is 10, it reports the limit.
        report.Diagnostics.push_back(
            static_cast<int64_t>(visited.size()) < maxStates
                ? "Exhausted all " + std::to_string(visited.size()) + " reachable states; goal unreachable"
                : "Hit maxStates=" + std::to_string(maxStates) + " without finding goal");
        return report;
    }
    report.Solvable = true;
    // Follows Prev from the goal back to the start, hence the reversal afterwards. A start that is
    // already a goal gives an empty solution of zero steps.
    for (uint64_t s = cur.Packed; s != start.Packed; s = visited[s].Prev) {
        report.Solution.push_back(visited[s].Step);
    }
    std::reverse(report.Solution.begin(), report.Solution.end());
    report.ShortestMacroSteps = static_cast<int32_t>(report.Solution.size());
    for (const SolverStep& step : report.Solution) {
        if (step.Kind == SolverActionKind::OperateMechanism) {
            ++report.MechanismOpsInSolution;
        } else {
            report.SealOrPortalTriggersInSolution += IsTrigger(level.GetNode(step.TargetId)) ? 1 : 0;
            report.OpticalCrossingsInSolution += step.UsedOptical ? 1 : 0;
        }
    }
    return report;
}

} // namespace Reference
