// The solver's move generator: every successor of a state in the solver's order (operations by mechanism
// list order, +1 before -1, then walks in breadth-first order). Walk graphs, walk destinations, tile
// orientations and collision tests are cached per configuration of the mechanism bits, because a chapter
// reaches only a few hundred configurations while the solver visits up to a hundred thousand states. It
// also numbers those states densely, so searches can keep their visited sets as small bitmaps.
#pragma once

#include "LevelDefinition.h"
#include "PuzzleGraphEngine.h"
#include "PuzzleSolver.h"
#include "PuzzleState.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Qiluan::Core {

class PuzzleMoveGenerator {
public:
    // A successor state and the compact code of the step that reaches it.
    struct Move {
        uint64_t Next = 0;
        uint32_t Code = 0;
        int32_t Config = 0; // configuration index of Next
    };

    // The level must outlive the generator and stay unchanged while it is used.
    explicit PuzzleMoveGenerator(const LevelDefinition& level);
    ~PuzzleMoveGenerator();
    PuzzleMoveGenerator(const PuzzleMoveGenerator&) = delete;
    PuzzleMoveGenerator& operator=(const PuzzleMoveGenerator&) = delete;

    // Appends every successor of `state` in generation order (duplicates included).
    void AppendMoves(PuzzleState state, std::vector<Move>& out);
    // The same for a caller that already knows the state's configuration index.
    void AppendMoves(PuzzleState state, int32_t configIndex, std::vector<Move>& out);

    // Walks to every plain fixed tile reachable from `state` whose configuration index is `configIndex`,
    // in breadth-first order. The solver offers only the moves above (it gains nothing by stopping on a
    // plain tile), but a player may stop anywhere, and whatever answers her needs those states too.
    void AppendPlainWalks(PuzzleState state, int32_t configIndex, std::vector<Move>& out);

    // Dense index of the state's mechanism configuration, creating its cache entry when new; FindConfigIndex
    // gives -1 for a configuration not met yet.
    int32_t ConfigIndexOf(PuzzleState state);
    int32_t FindConfigIndex(PuzzleState state) const;

    // Dense numbering of the states that can follow from `start`: only seals change toggle and altar bits,
    // so a state is (configuration, the seal-driven bits, the player's tile), and each configuration owns a
    // block of KeysPerConfig() consecutive numbers. Searches use it to keep their visited sets tiny.
    // False, and no numbering, when a chapter has too many seals or tiles for compact blocks.
    bool EnableDenseKeys(PuzzleState start);
    uint32_t KeysPerConfig() const { return _keysPerConfig; }
    static constexpr uint64_t NoDenseKey = UINT64_MAX;
    // The number of `state` (whose configuration index is `config`), or NoDenseKey for a state that cannot
    // follow from the start given to EnableDenseKeys.
    uint64_t DenseKey(PuzzleState state, int32_t config) const {
        const uint32_t low = static_cast<uint32_t>(state.Packed);
        const int32_t player = _densePlayer[low & 0xFFu];
        const uint32_t masks = (low >> 8) & 0xFFFFu;
        if (player < 0 || (masks & ~_denseFreeBits) != _denseFixedBits) {
            return NoDenseKey;
        }
        return (static_cast<uint64_t>(config) * _denseMaskCount + _denseGather[masks & 0xFFu] +
                _denseGatherHigh[masks >> 8]) *
                   _densePlayerCount +
               static_cast<uint64_t>(player);
    }

    bool IsGoal(PuzzleState state) const {
        return state.PlayerNodeId() == _goalNodeId && (_requiredAltars & ~state.AltarSealMask()) == 0;
    }

    // Step codes: bit 0 the kind (1 = walk), bits 1..16 the target id, bit 17 a negative delta, bit 18 the
    // optical flag.
    static uint32_t OperateCode(int32_t mechId, int32_t delta);
    static uint32_t WalkCode(int32_t nodeId, bool optical);
    // The full step with its note, from the states before and after it.
    static SolverStep DecodeStep(const LevelDefinition& level, PuzzleState before, PuzzleState after,
                                 uint32_t code);

private:
    struct Destination {
        int32_t NodeId = 0;
        int32_t NodeIndex = -1; // position in the level's node list, -1 when no record has the id
        bool Optical = false;
    };
    // The walk graph of one configuration by graph-node position, edges in list order.
    struct WalkGraph {
        bool Built = false;
        std::vector<int32_t> NodeIds;
        std::vector<int32_t> NodeIndex;
        std::vector<uint8_t> IsTrigger;
        std::vector<uint8_t> IsPlain;
        std::vector<int32_t> FirstEdge;
        std::vector<int32_t> EdgeTarget;
        std::vector<uint8_t> EdgeOptical;
        std::array<int32_t, 256> PositionById;
    };
    struct Config;
    // The outcome of one player operation in a configuration under one toggle mask; what is left to test
    // per state is the altar lock and where the player stands.
    struct OperationEntry {
        int32_t NextConfig = -1;         // -1: the operation fails whatever the altars and the player's tile
        uint32_t NextBits = 0;           // mechanism bits of the result
        const uint8_t* NextUp = nullptr; // per node position: faces up in the result
        int32_t RequiredAltars = 0;
        uint8_t NoRideMask = 0; // mechanisms (by id) that may not carry the player in this move
        uint32_t Code = 0;
    };

    Config& ConfigOf(PuzzleState state);
    void BuildWalkGraph(Config& config);
    // The walk destinations offered from `playerNodeId`, as a range of _destinationPool.
    std::pair<uint32_t, uint32_t> ExploreWalkTransitions(Config& config, int32_t playerNodeId);
    // The plain tiles reachable from `playerNodeId`, as a range of _plainPool.
    std::pair<uint32_t, uint32_t> ExplorePlainTiles(Config& config, int32_t playerNodeId);
    const MechanismDef* MechanismById(int32_t id) const;
    int32_t NodeIndexById(int32_t id) const;
    bool TryMove(PuzzleState state, const MechanismDef* mech, int32_t delta, bool requirePlayerControllable,
                 PuzzleState& next, int32_t& nextConfig);
    const OperationEntry* OperationsOf(Config& config, int32_t toggleMask);
    PuzzleState Arrive(PuzzleState state, const Config& config, const Destination& dest, int32_t& nextConfig);

    const LevelDefinition& _level;
    int32_t _goalNodeId = 0;
    int32_t _requiredAltars = 0;
    std::array<const MechanismDef*, PuzzleState::MaxMechanisms> _mechById{};
    std::array<int32_t, 256> _nodeIndexById{};
    std::vector<const MechanismDef*> _controllable; // operated in this order
    bool _idsFitSlots = true; // every mechanism id has a state slot, so ride tests fit a bit mask

    // Dense state numbering (EnableDenseKeys).
    uint32_t _keysPerConfig = 0;
    uint32_t _denseFreeBits = 0xFFFF; // toggle (low byte) and altar (high byte) bits that seals change
    uint32_t _denseFixedBits = 0;     // every other toggle and altar bit, as in the start state
    uint32_t _denseMaskCount = 1;     // 2 to the number of free bits
    uint32_t _densePlayerCount = 0;
    std::array<int32_t, 256> _densePlayer{};      // compact number per player byte, -1 for no tile
    std::array<uint32_t, 256> _denseGather{};     // free toggle bits packed together
    std::array<uint32_t, 256> _denseGatherHigh{}; // free altar bits packed above them
    std::vector<int32_t> _portalPartnerIndex;     // per node: position of the portal partner, or -1

    // Configuration key (mechanism bits) -> Config, open addressing.
    std::vector<uint32_t> _configKeys;
    std::vector<int32_t> _configSlots;
    std::vector<std::unique_ptr<Config>> _configs;
    std::vector<Destination> _destinationPool;
    std::vector<int32_t> _plainPool;
    std::vector<int32_t> _bfsQueue;
    std::vector<uint8_t> _bfsSeen;
    std::vector<uint8_t> _bfsOptical;
};

} // namespace Qiluan::Core
