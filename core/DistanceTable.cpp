#include "DistanceTable.h"

#include "PuzzleGraphEngine.h"

namespace Qiluan::Core {

DistanceTable::DistanceTable(const LevelDefinition& level)
    : _level(&level), _generator(std::make_unique<PuzzleMoveGenerator>(level)),
      _scratch(std::make_unique<std::vector<PuzzleMoveGenerator::Move>>()) {}

DistanceTable DistanceTable::Build(const LevelDefinition& level) {
    level.RebuildIndices();
    return Build(level, PuzzleState::CreateInitial(level));
}

DistanceTable DistanceTable::Build(const LevelDefinition& level, PuzzleState start) {
    level.RebuildIndices();
    DistanceTable table(level);
    // A start whose tiles collide has no solution at all, like in the solver.
    if (PuzzleGraphEngine::Has3DCollision(level, start)) {
        return table;
    }
    PuzzleMoveGenerator& generator = *table._generator;
    std::vector<uint64_t>& states = table._states;
    std::vector<int32_t> configOf{generator.ConfigIndexOf(start)};
    states.push_back(start.Packed);
    table._dense = generator.EnableDenseKeys(start);
    if (table._dense) {
        table._denseIndex = DenseStateIndex(static_cast<size_t>(generator.KeysPerConfig()) * 64u);
    }
    table.FindOrInsert(start.Packed, configOf[0], 0);
    // Successors of state i: moveTarget[firstMove[i] .. firstMove[i + 1]).
    std::vector<uint32_t> firstMove{0};
    std::vector<uint32_t> moveTarget;
    // Forward breadth-first enumeration of every state a player can be in; goal states are expanded too, so
    // states beyond a goal are known. A state's successors are the solver's moves, which become edges, then
    // the walks to plain tiles, which are numbered but add no edge: their own distances come from the
    // solver's moves out of them, so every distance stays the solver's.
    // The state index is larger than the cache, so the next state's successors are generated (a pure step)
    // and their slots prefetched while the current state's are being inserted.
    struct Successors {
        std::vector<PuzzleMoveGenerator::Move> Moves;
        std::vector<uint64_t> DenseKeys; // per move, when states are numbered densely
        size_t SolverMoves = 0;
    };
    Successors current;
    Successors upcoming;
    bool upcomingReady = false;
    const auto generate = [&](size_t index, Successors& out) {
        out.Moves.clear();
        const PuzzleState state(states[index]);
        generator.AppendMoves(state, configOf[index], out.Moves);
        out.SolverMoves = out.Moves.size();
        generator.AppendPlainWalks(state, configOf[index], out.Moves);
        if (table._dense) {
            out.DenseKeys.clear();
            for (const PuzzleMoveGenerator::Move& move : out.Moves) {
                const uint64_t key = generator.DenseKey(PuzzleState(move.Next), move.Config);
                table._denseIndex.Prefetch(key);
                out.DenseKeys.push_back(key);
            }
        } else {
            for (const PuzzleMoveGenerator::Move& move : out.Moves) {
                table._index.Prefetch(move.Config, move.Next);
            }
        }
    };
    for (size_t head = 0; head < states.size(); ++head) {
        if (!upcomingReady) {
            generate(head, current);
        } else {
            std::swap(current, upcoming);
        }
        upcomingReady = head + 1 < states.size();
        if (upcomingReady) {
            generate(head + 1, upcoming);
        }
        for (size_t k = 0; k < current.Moves.size(); ++k) {
            const PuzzleMoveGenerator::Move& move = current.Moves[k];
            const uint32_t next = static_cast<uint32_t>(states.size());
            const uint32_t target = table._dense ? table._denseIndex.FindOrInsert(current.DenseKeys[k], next)
                                                 : table._index.FindOrInsert(move.Config, move.Next, next);
            if (target == next) {
                states.push_back(move.Next);
                configOf.push_back(move.Config);
            }
            if (k < current.SolverMoves) {
                moveTarget.push_back(target);
            }
        }
        firstMove.push_back(static_cast<uint32_t>(moveTarget.size()));
    }

    // Backward breadth-first from every goal state over the reversed moves.
    const size_t count = states.size();
    std::vector<uint32_t> firstPred(count + 1, 0);
    for (const uint32_t target : moveTarget) {
        ++firstPred[target + 1];
    }
    for (size_t i = 0; i < count; ++i) {
        firstPred[i + 1] += firstPred[i];
    }
    std::vector<uint32_t> preds(moveTarget.size());
    {
        std::vector<uint32_t> fill(firstPred.begin(), firstPred.end() - 1);
        for (uint32_t from = 0; from < count; ++from) {
            for (uint32_t m = firstMove[from]; m < firstMove[from + 1]; ++m) {
                preds[fill[moveTarget[m]]++] = from;
            }
        }
    }
    std::vector<int32_t>& distance = table._distance;
    distance.assign(count, Unreachable);
    std::vector<uint32_t> queue;
    queue.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (generator.IsGoal(PuzzleState(states[i]))) {
            distance[i] = 0;
            queue.push_back(i);
        }
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        const uint32_t cur = queue[head];
        const int32_t next = distance[cur] + 1;
        for (uint32_t p = firstPred[cur]; p < firstPred[cur + 1]; ++p) {
            const uint32_t from = preds[p];
            if (distance[from] == Unreachable) {
                distance[from] = next;
                queue.push_back(from);
            }
        }
    }
    return table;
}

uint32_t DistanceTable::FindOrInsert(uint64_t state, int32_t config, uint32_t index) {
    if (_dense) {
        return _denseIndex.FindOrInsert(_generator->DenseKey(PuzzleState(state), config), index);
    }
    return _index.FindOrInsert(config, state, index);
}

uint32_t DistanceTable::Find(uint64_t state, int32_t config) const {
    if (config < 0) {
        return NotFound;
    }
    if (_dense) {
        const uint64_t key = _generator->DenseKey(PuzzleState(state), config);
        return key == PuzzleMoveGenerator::NoDenseKey ? NotFound : _denseIndex.Find(key);
    }
    return _index.Find(config, state);
}

uint32_t DistanceTable::IndexOf(PuzzleState state) const {
    // No rule sets the bits above the mechanism states; dense numbers ignore them, so refuse them here
    // rather than answer for the state's clean twin.
    if ((state.Packed >> (24 + 3 * PuzzleState::MaxMechanisms)) != 0) {
        return NotFound;
    }
    return Find(state.Packed, _generator->FindConfigIndex(state));
}

bool DistanceTable::Contains(PuzzleState state) const {
    return IndexOf(state) != NotFound;
}

int32_t DistanceTable::DistanceToGoal(PuzzleState state) const {
    const uint32_t i = IndexOf(state);
    return i == NotFound ? Unreachable : _distance[i];
}

std::optional<SolverStep> DistanceTable::NextStep(PuzzleState state) const {
    const uint32_t i = IndexOf(state);
    if (i == NotFound || _distance[i] <= 0) {
        return std::nullopt;
    }
    const int32_t wanted = _distance[i] - 1;
    std::vector<PuzzleMoveGenerator::Move>& moves = *_scratch;
    moves.clear();
    _generator->AppendMoves(state, moves);
    for (const PuzzleMoveGenerator::Move& move : moves) {
        const uint32_t target = Find(move.Next, move.Config);
        if (target != NotFound && _distance[target] == wanted) {
            return PuzzleMoveGenerator::DecodeStep(*_level, state, PuzzleState(move.Next), move.Code);
        }
    }
    return std::nullopt;
}

} // namespace Qiluan::Core
