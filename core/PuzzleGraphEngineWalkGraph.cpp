// The walk graph of a state: physical, stair and optical-illusion steps between upright tiles, and
// route finding over it.
#include "PuzzleGraphEngine.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <unordered_map>

namespace Qiluan::Core {

// Returns the position of the tile's entry, which stays valid as more tiles are added, unlike a
// pointer into the list. Adding an id again keeps its place and empties its edges. Ids from 0 up
// go through a lookup table, negative ids through a linear scan.
size_t AdjacencyMap::AddNode(int32_t nodeId) {
    if (nodeId >= 0) {
        const size_t slot = static_cast<size_t>(nodeId);
        // The table grows to the highest id seen: adding id 7 to an empty map gives eight slots,
        // seven of them still -1.
        if (slot >= _posById.size()) {
            _posById.resize(slot + 1, -1);
        }
        if (_posById[slot] >= 0) {
            const size_t pos = static_cast<size_t>(_posById[slot]);
            _entries[pos].Edges.clear();
            return pos;
        }
        _posById[slot] = static_cast<int32_t>(_entries.size());
    } else {
        for (size_t i = 0; i < _entries.size(); ++i) {
            if (_entries[i].NodeId == nodeId) {
                _entries[i].Edges.clear();
                return i;
            }
        }
    }
    _entries.push_back({nodeId, {}});
    return _entries.size() - 1;
}

// Null means the tile is not in the graph; a tile without neighbours gives an empty list instead.
// The pointer is good only until the next AddNode, which may move the entries.
const std::vector<GraphEdge>* AdjacencyMap::Find(int32_t nodeId) const {
    if (nodeId >= 0) {
        const size_t slot = static_cast<size_t>(nodeId);
        if (slot >= _posById.size() || _posById[slot] < 0) {
            return nullptr;
        }
        return &_entries[static_cast<size_t>(_posById[slot])].Edges;
    }
    for (const Entry& entry : _entries) {
        if (entry.NodeId == nodeId) {
            return &entry.Edges;
        }
    }
    return nullptr;
}

// Accepts a landing that only looks adjacent: diff has to be a shift along the view ray, within
// MaxOpticalDepth either way. Shift 0 is refused because an exact landing is the physical case,
// tested before this one. With a depth limit of at least 3, a shift of 3 passes for a step to the
// right and fails for a step to the left. depthK may be written even when the result is false.
bool PuzzleGraphEngine::IsValidOpticalShift(Int3 stepDir, Int3 diff, int32_t& depthK) {
    if (!Int3::TryGetIsoDepthShift(diff, depthK)) {
        return false;
    }
    if (depthK == 0 || depthK > MaxOpticalDepth || depthK < -MaxOpticalDepth) {
        return false;
    }
    // Stepping towards +X or +Z the view may continue deeper; towards -X or -Z, nearer to the camera.
    if (stepDir == Int3::Right || stepDir == Int3::Forward) {
        return depthK > 0;
    }
    return depthK < 0;
}

namespace {

// Tries the landing cell `expected` for a step along `step`: physically (exact cell) first, then
// optically (the landing cell shifted along the view ray).
bool TryLanding(const NodeDef& a, const NodeDef& b, Int3 posB, Int3 expected, Int3 step,
                EdgeKind physicalKind, bool (*opticalTest)(Int3, Int3, int32_t&), GraphEdge& edge) {
    if (posB == expected) {
        edge = {a.Id, b.Id, physicalKind, 0, step};
        return true;
    }
    int32_t k = 0;
    if (opticalTest(step, posB - expected, k)) {
        // The optical kind replaces physicalKind here, so an illusory step onto or off a stair is
        // not marked as a stair step.
        edge = {a.Id, b.Id, EdgeKind::OpticalIllusion, k, step};
        return true;
    }
    return false;
}

} // namespace

// Tests the one-way step from a to b and writes edge only on success; the way back is a separate
// call with the tiles swapped. A stair's cell is level with its upper landing and one above its
// lower one: a stair at (2,1,0) climbing along (1,0,0) joins (3,1,0) above and (1,0,0) below.
bool PuzzleGraphEngine::TryConnectNodes(const NodeDef& a, Int3 posA, Int3 stairDirA, const NodeDef& b,
                                        Int3 posB, Int3 stairDirB, GraphEdge& edge) {
    const bool aStair = a.Kind == NodeKind::Stair;
    const bool bStair = b.Kind == NodeKind::Stair;
    const Int3 dA = stairDirA;
    const Int3 dB = stairDirB;
    if (aStair && bStair) {
        if (dA != dB) {
            return false;
        }
        // Two flights join only when they climb the same way and sit exactly one cell along and
        // one up or down. No optical test is made between stairs.
        if (posB == posA + dA + Int3::Up) {
            edge = {a.Id, b.Id, EdgeKind::Stair, 0, dA};
            return true;
        }
        if (posB == posA - dA + Int3::Down) {
            edge = {a.Id, b.Id, EdgeKind::Stair, 0, -dA};
            return true;
        }
        return false;
    }
    if (aStair) {
        return TryLanding(a, b, posB, posA + dA, dA, EdgeKind::Stair, IsValidOpticalShift, edge) ||
               TryLanding(a, b, posB, posA - dA + Int3::Down, -dA, EdgeKind::Stair, IsValidOpticalShift,
                          edge);
    }
    // The same landings seen from the flat tile: either a is the top landing and the stair lies
    // behind it, or a is the bottom landing and the stair lies ahead and one up. From (1,0,0) with
    // a climb along (1,0,0), the second case finds the stair at (2,1,0).
    if (bStair) {
        return TryLanding(a, b, posB, posA - dB, -dB, EdgeKind::Stair, IsValidOpticalShift, edge) ||
               TryLanding(a, b, posB, posA + dB + Int3::Up, dB, EdgeKind::Stair, IsValidOpticalShift, edge);
    }
    // The first direction that fits decides the edge, so the order of HorizontalDirs matters when
    // several would.
    for (const Int3 d : Int3::HorizontalDirs) {
        if (TryLanding(a, b, posB, posA + d, d, EdgeKind::Physical, IsValidOpticalShift, edge)) {
            return true;
        }
    }
    return false;
}

namespace {

// A tile as placed in the current state. Def points into the level's node list, and StairDir is
// zero for anything but a stair.
struct GraphNode {
    const NodeDef* Def = nullptr;
    Int3 Pos{};
    Int3 StairDir{};
    bool IsStair = false;
};

// Cells p and p + k * IsoViewRay share x + y and z + y: the key of the screen line through a cell.
uint64_t ScreenLineKey(Int3 p) {
    // Unsigned sums let negative coordinates wrap without undefined behaviour. Cells (2,1,0) and
    // (3,0,1) both give u = 3 and v = 1, hence the same key.
    const uint32_t u = static_cast<uint32_t>(p.X) + static_cast<uint32_t>(p.Y);
    const uint32_t v = static_cast<uint32_t>(p.Z) + static_cast<uint32_t>(p.Y);
    return (static_cast<uint64_t>(u) << 32) | v;
}

struct LineEntry {
    uint64_t Key;
    uint32_t Index;
    friend bool operator<(const LineEntry& l, const LineEntry& r) {
        return l.Key != r.Key ? l.Key < r.Key : l.Index < r.Index;
    }
};

void CollectOnLine(const std::vector<LineEntry>& lines, uint64_t key, std::vector<uint32_t>& out) {
    // Index 0 sorts before or level with every entry of this key, so the search lands on the first
    // of them. Results are appended to out, which the caller has to clear.
    auto it = std::lower_bound(lines.begin(), lines.end(), LineEntry{key, 0});
    for (; it != lines.end() && it->Key == key; ++it) {
        out.push_back(it->Index);
    }
}

} // namespace

// Keeps the upright walkable tiles, sorts them by screen line, then runs TryConnectNodes only on
// tiles sharing a line with a possible landing. This avoids comparing every pair of tiles.
AdjacencyMap PuzzleGraphEngine::BuildAdjacency(const LevelDefinition& level, PuzzleState state) {
    AdjacencyMap adjacency;
    std::vector<GraphNode> nodes;
    std::vector<size_t> entryOf;
    nodes.reserve(level.Nodes.size());
    for (const NodeDef& node : level.Nodes) {
        if (!IsWalkableNode(node) || GetWorldNormal(level, state, node) != Int3::Up) {
            continue;
        }
        const bool stair = node.Kind == NodeKind::Stair;
        nodes.push_back({&node, GetWorldPos(level, state, node),
                         stair ? GetWorldStairDir(level, state, node) : Int3::Zero, stair});
        // Entry positions are recorded separately because tiles with a repeated id share one
        // entry, which would put nodes and entries out of step.
        entryOf.push_back(adjacency.AddNode(node.Id));
    }

    // Every connection lands on the screen line of one of a few cells next to the tile (or, for a
    // stair target, the stair's own landing cells), so only tiles on those lines need the full test.
    std::vector<LineEntry> lines;
    std::vector<LineEntry> stairLandings;
    lines.reserve(nodes.size());
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        const GraphNode& n = nodes[i];
        lines.push_back({ScreenLineKey(n.Pos), i});
        if (n.IsStair) {
            stairLandings.push_back({ScreenLineKey(n.Pos + n.StairDir), i});
            stairLandings.push_back({ScreenLineKey(n.Pos - n.StairDir - Int3::Up), i});
        }
    }
    std::sort(lines.begin(), lines.end());
    std::sort(stairLandings.begin(), stairLandings.end());

    std::vector<uint32_t> candidates;
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        const GraphNode& a = nodes[i];
        candidates.clear();
        if (a.IsStair) {
            CollectOnLine(lines, ScreenLineKey(a.Pos + a.StairDir), candidates);
            CollectOnLine(lines, ScreenLineKey(a.Pos - a.StairDir + Int3::Down), candidates);
            // This lookup finds the next flight up. The next flight down needs none of its own,
            // since it sits on the lower landing cell already looked up.
            CollectOnLine(lines, ScreenLineKey(a.Pos + a.StairDir + Int3::Up), candidates);
        } else {
            for (const Int3 d : Int3::HorizontalDirs) {
                CollectOnLine(lines, ScreenLineKey(a.Pos + d), candidates);
            }
            // Finds stairs that have this tile on the line of one of their landings; their own
            // cells need not lie on the lines searched above.
            CollectOnLine(stairLandings, ScreenLineKey(a.Pos), candidates);
        }
        // Restore node list order: it decides the order of the edge list.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        std::vector<GraphEdge>& edges = adjacency.Entries()[entryOf[i]].Edges;
        for (const uint32_t j : candidates) {
            if (j == i) {
                continue;
            }
            const GraphNode& b = nodes[j];
            // A portal does not get a walking edge to its own partner; that passage belongs to the
            // arrival trigger.
            if (a.Def->Kind == NodeKind::Portal && a.Def->PortalPairNodeId == b.Def->Id) {
                continue;
            }
            GraphEdge edge;
            if (TryConnectNodes(*a.Def, a.Pos, a.StairDir, *b.Def, b.Pos, b.StairDir, edge)) {
                edges.push_back(edge);
            }
        }
    }
    return adjacency;
}

// Breadth-first search, so the route has the fewest steps. An empty path means the player is
// already there, even on a tile outside the graph; nullopt means there is no route.
std::optional<std::vector<GraphEdge>> PuzzleGraphEngine::FindWalkPath(const LevelDefinition& level,
                                                                      PuzzleState state, int32_t fromId,
                                                                      int32_t toId) {
    if (fromId == toId) {
        return std::vector<GraphEdge>{};
    }
    const AdjacencyMap adjacency = BuildAdjacency(level, state);
    if (!adjacency.Contains(fromId) || !adjacency.Contains(toId)) {
        return std::nullopt;
    }
    std::deque<int32_t> queue{fromId};
    std::unordered_map<int32_t, GraphEdge> parent;
    std::unordered_map<int32_t, bool> visited{{fromId, true}};
    bool reached = false;
    while (!queue.empty()) {
        const int32_t id = queue.front();
        queue.pop_front();
        // Tested before the trigger check below, so a trigger tile can be the destination. The
        // start is exempt from that check, which lets the player walk off a seal.
        if (id == toId) {
            reached = true;
            break;
        }
        const NodeDef* node = level.GetNode(id);
        if (id != fromId && node != nullptr && IsInteractiveTriggerNode(*node)) {
            continue; // routes end on a trigger tile, they never pass over one
        }
        const std::vector<GraphEdge>* edges = adjacency.Find(id);
        if (edges == nullptr) {
            continue;
        }
        for (const GraphEdge& edge : *edges) {
            // Tiles are marked when queued, not when visited, so each enters the queue once and
            // keeps the edge that found it first.
            if (visited.emplace(edge.ToId, true).second) {
                parent[edge.ToId] = edge;
                queue.push_back(edge.ToId);
            }
        }
    }
    if (!reached) {
        return std::nullopt;
    }
    std::vector<GraphEdge> path;
    // Follows the parent edges back from the target, then reverses them. Every tile reached other
    // than the start has a parent, so the lookup cannot throw.
    for (int32_t id = toId; id != fromId;) {
        const GraphEdge& edge = parent.at(id);
        path.push_back(edge);
        id = edge.FromId;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace Qiluan::Core
