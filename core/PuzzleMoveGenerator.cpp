#include "PuzzleMoveGenerator.h"

#include "MechanismMove.h"
#include "PuzzleMove.h"

namespace Qiluan::Core {

// Everything shared by states whose mechanisms stand alike. Geometry is filled in when the
// configuration is created; operations, the walk graph and the destinations are added on first
// use.
struct PuzzleMoveGenerator::Config {
    int32_t Index = 0;
    PuzzleState Representative;            // any state with these mechanism bits
    std::array<int32_t, 256> OperationsAt; // per toggle mask: offset into Operations, -1 when not built
    // Holds one block per toggle mask built so far, each with two entries per controllable
    // mechanism.
    std::vector<OperationEntry> Operations;
    bool Collides = false;
    std::vector<uint8_t> Up; // per node list position: the tile faces up
    WalkGraph Walk;
    // Per player node id: the walk destinations in _destinationPool, -1 when not explored yet.
    std::array<int32_t, 256> DestinationsAt;
    std::array<uint32_t, 256> DestinationCount;
    // Per player node id: the plain tiles she can walk to, in _plainPool, -1 when not explored yet.
    std::array<int32_t, 256> PlainAt;
    std::array<uint32_t, 256> PlainCount;
};

namespace {

// Real keys have 24 bits and end at 0xFFFFFF, so this value cannot clash with one.
constexpr uint32_t EmptyConfigKey = UINT32_MAX;

// Takes bits 24 to 47, leaving out the player, toggle and altar bytes below them.
uint32_t ConfigKey(PuzzleState state) {
    return static_cast<uint32_t>((state.Packed >> 24) & 0xFFFFFFu);
}

// Translates a tile id into its position in the walk graph, or -1 when it is not there. Ids 0 to
// 255 use the table; others are searched for one by one.
template <typename Graph, typename Entries>
int32_t PositionOf(const Graph& graph, const Entries& entries, int32_t id) {
    if (id >= 0 && id < 256) {
        return graph.PositionById[static_cast<size_t>(id)];
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].NodeId == id) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// mask has to be a power of two minus one. With mask 1023, key 1 starts at slot 433 and key 2 at
// 866, while keys 5 and 1029 start at the same slot and are separated by probing.
size_t ConfigHash(uint32_t key, size_t mask) {
    return (static_cast<size_t>(key) * 2654435761u) & mask;
}

} // namespace

// Builds the lookup tables that the move methods read instead of searching the level. They hold
// pointers and list positions taken from this level, so it has to stay alive and its lists
// unchanged while the generator is used.
PuzzleMoveGenerator::PuzzleMoveGenerator(const LevelDefinition& level)
    : _level(level), _goalNodeId(level.GoalNodeId), _requiredAltars(level.RequiredAltarSealMask) {
    for (int32_t id = 0; id < PuzzleState::MaxMechanisms; ++id) {
        _mechById[static_cast<size_t>(id)] = level.GetMechanism(id);
    }
    for (int32_t id = 0; id < 256; ++id) {
        const NodeDef* node = level.GetNode(id);
        _nodeIndexById[static_cast<size_t>(id)] =
            node == nullptr ? -1 : static_cast<int32_t>(node - level.Nodes.data());
    }
    for (const MechanismDef& mech : level.Mechanisms) {
        // One id outside the slots turns off the cached operations for the whole level, because
        // their ride masks use the mechanism id as a bit number.
        if (mech.Id < 0 || mech.Id >= PuzzleState::MaxMechanisms) {
            _idsFitSlots = false;
        }
        if (mech.PlayerControllable) {
            // Goes through the id lookup rather than taking &mech, so with repeated ids the
            // definition used here is the same one other lookups find.
            _controllable.push_back(level.GetMechanism(mech.Id));
        }
    }
    _portalPartnerIndex.reserve(level.Nodes.size());
    for (const NodeDef& node : level.Nodes) {
        const NodeDef* partner = node.Kind == NodeKind::Portal && node.PortalPairNodeId >= 0
                                     ? level.GetNode(node.PortalPairNodeId)
                                     : nullptr;
        _portalPartnerIndex.push_back(
            partner == nullptr ? -1 : static_cast<int32_t>(partner - level.Nodes.data()));
    }
    // The table size must stay a power of two for the mask arithmetic. Both arrays run in
    // parallel: a key and, at the same slot, its position in _configs.
    _configKeys.assign(1024, EmptyConfigKey);
    _configSlots.assign(1024, -1);
}

// Defined here because destroying the owned configurations needs the complete Config type.
PuzzleMoveGenerator::~PuzzleMoveGenerator() = default;

const MechanismDef* PuzzleMoveGenerator::MechanismById(int32_t id) const {
    if (id >= 0 && id < PuzzleState::MaxMechanisms) {
        return _mechById[static_cast<size_t>(id)];
    }
    return _level.GetMechanism(id);
}

int32_t PuzzleMoveGenerator::NodeIndexById(int32_t id) const {
    if (id >= 0 && id < 256) {
        return _nodeIndexById[static_cast<size_t>(id)];
    }
    const NodeDef* node = _level.GetNode(id);
    return node == nullptr ? -1 : static_cast<int32_t>(node - _level.Nodes.data());
}

// Finds the configuration of a state's mechanism bits or creates it. The reference survives later
// insertions, since _configs holds pointers and growing it does not move the configurations
// themselves.
PuzzleMoveGenerator::Config& PuzzleMoveGenerator::ConfigOf(PuzzleState state) {
    const uint32_t key = ConfigKey(state);
    size_t mask = _configKeys.size() - 1;
    size_t slot = ConfigHash(key, mask);
    // Linear probing ends at the key or at an empty slot. The table is never more than half full,
    // so an empty slot exists.
    while (_configKeys[slot] != EmptyConfigKey) {
        if (_configKeys[slot] == key) {
            return *_configs[static_cast<size_t>(_configSlots[slot])];
        }
        slot = (slot + 1) & mask;
    }
    auto config = std::make_unique<Config>();
    config->Index = static_cast<int32_t>(_configs.size());
    config->OperationsAt.fill(-1);
    config->DestinationsAt.fill(-1);
    config->PlainAt.fill(-1);
    config->Walk.PositionById.fill(-1);
    // Player, toggles and altars are zeroed, so whatever is computed from this state must depend
    // on the mechanism bits alone to be valid for all states sharing it.
    config->Representative = PuzzleState(state.Packed & (uint64_t{0xFFFFFF} << 24));
    // Colliding configurations are stored too, so the costly test is not repeated when another
    // move leads there.
    config->Collides = PuzzleGraphEngine::Has3DCollision(_level, config->Representative);
    config->Up.reserve(_level.Nodes.size());
    for (const NodeDef& node : _level.Nodes) {
        config->Up.push_back(PuzzleGraphEngine::GetWorldNormal(_level, config->Representative, node) ==
                             Int3::Up);
    }
    _configKeys[slot] = key;
    _configSlots[slot] = static_cast<int32_t>(_configs.size());
    _configs.push_back(std::move(config));
    Config& result = *_configs.back();
    // Doubles once more than half the slots are taken: the 513th configuration turns 1024 slots
    // into 2048. The old slots are useless under the new mask, so the keys are placed again.
    if (_configs.size() * 2 > _configKeys.size()) {
        std::vector<uint32_t> keys(_configKeys.size() * 2, EmptyConfigKey);
        std::vector<int32_t> slots(keys.size(), -1);
        mask = keys.size() - 1;
        for (size_t i = 0; i < _configKeys.size(); ++i) {
            if (_configKeys[i] == EmptyConfigKey) {
                continue;
            }
            size_t s = ConfigHash(_configKeys[i], mask);
            // No comparison of keys is needed while moving them, as the old table holds each key
            // once.
            while (keys[s] != EmptyConfigKey) {
                s = (s + 1) & mask;
            }
            keys[s] = _configKeys[i];
            slots[s] = _configSlots[i];
        }
        _configKeys = std::move(keys);
        _configSlots = std::move(slots);
    }
    return result;
}

// Flattens the adjacency lists into arrays indexed by position. It appends to them, so it may run
// once per configuration; callers check Built first.
void PuzzleMoveGenerator::BuildWalkGraph(Config& config) {
    const AdjacencyMap adjacency = PuzzleGraphEngine::BuildAdjacency(_level, config.Representative);
    WalkGraph& graph = config.Walk;
    graph.Built = true;
    const auto& entries = adjacency.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const int32_t id = entries[i].NodeId;
        const NodeDef* node = _level.GetNode(id);
        const bool trigger = node != nullptr && PuzzleGraphEngine::IsInteractiveTriggerNode(*node);
        graph.NodeIds.push_back(id);
        graph.NodeIndex.push_back(NodeIndexById(id));
        graph.IsTrigger.push_back(trigger);
        // Plain: an ordinary fixed tile, never a walk destination of its own.
        graph.IsPlain.push_back(!trigger && (node == nullptr || node->MechanismId < 0));
        if (id >= 0 && id < 256) {
            graph.PositionById[static_cast<size_t>(id)] = static_cast<int32_t>(i);
        }
    }
    // Edges of tile n lie from FirstEdge[n] up to, but not including, FirstEdge[n + 1]. Tiles with
    // 2, 0 and 1 edges give 0, 2, 2, 3.
    graph.FirstEdge.push_back(0);
    for (const AdjacencyMap::Entry& entry : entries) {
        for (const GraphEdge& edge : entry.Edges) {
            // Targets become positions, which is why the loop above has to register all tiles
            // before this one starts.
            const int32_t target = PositionOf(graph, entries, edge.ToId);
            if (target >= 0) {
                graph.EdgeTarget.push_back(target);
                graph.EdgeOptical.push_back(edge.Kind == EdgeKind::OpticalIllusion);
            }
        }
        graph.FirstEdge.push_back(static_cast<int32_t>(graph.EdgeTarget.size()));
    }
}

// Returns the offset and count of the walk destinations in _destinationPool, exploring once per
// configuration and player tile. The result holds for any seal state, since walking depends on
// where the tiles are, not on which seals are set.
std::pair<uint32_t, uint32_t> PuzzleMoveGenerator::ExploreWalkTransitions(Config& config,
                                                                          int32_t playerNodeId) {
    const size_t slot = static_cast<size_t>(playerNodeId & 0xFF);
    if (config.DestinationsAt[slot] >= 0) {
        return {static_cast<uint32_t>(config.DestinationsAt[slot]), config.DestinationCount[slot]};
    }
    if (!config.Walk.Built) {
        BuildWalkGraph(config);
    }
    const WalkGraph& graph = config.Walk;
    const uint32_t first = static_cast<uint32_t>(_destinationPool.size());
    // Recorded before the early return below, so a tile without walks is cached as an empty range
    // and not explored again.
    config.DestinationsAt[slot] = static_cast<int32_t>(first);
    config.DestinationCount[slot] = 0;
    const int32_t start = graph.PositionById[slot];
    if (start < 0) {
        return {first, 0};
    }
    // Breadth-first over the walk graph. Offered destinations: every reachable trigger tile and every
    // reachable tile carried by a mechanism; a player standing on a trigger tile is also offered the
    // first plain fixed tile reached, so a solution can step off a seal and back onto it.
    const size_t count = graph.NodeIds.size();
    // These buffers are shared with ExplorePlainTiles, so one exploration has to finish before
    // another begins.
    _bfsSeen.assign(count, 0);
    _bfsOptical.assign(count, 0);
    _bfsQueue.clear();
    _bfsQueue.push_back(start);
    _bfsSeen[static_cast<size_t>(start)] = 1;
    const bool startOnTrigger = graph.IsTrigger[static_cast<size_t>(start)];
    bool plainUsed = false;
    // Indexing instead of iterating keeps the loop valid while the queue grows behind it.
    for (size_t head = 0; head < _bfsQueue.size(); ++head) {
        const size_t n = static_cast<size_t>(_bfsQueue[head]);
        if (static_cast<int32_t>(n) != start) {
            const bool plain = graph.IsPlain[n];
            // From a seal with plain tiles P and Q next to it, only the one dequeued first is
            // offered. From a plain start neither is, though both are still crossed to reach tiles
            // further on.
            if (!plain || (startOnTrigger && !plainUsed)) {
                _destinationPool.push_back({graph.NodeIds[n], graph.NodeIndex[n], _bfsOptical[n] != 0});
                if (graph.IsTrigger[n]) {
                    continue; // routes never continue past a trigger tile
                }
                if (plain) {
                    plainUsed = true;
                }
            }
        }
        const bool here = _bfsOptical[n] != 0;
        for (int32_t e = graph.FirstEdge[n]; e < graph.FirstEdge[n + 1]; ++e) {
            const size_t target = static_cast<size_t>(graph.EdgeTarget[static_cast<size_t>(e)]);
            // A route counts as optical once any of its steps is, so the mark is inherited along
            // the queue.
            const bool d = graph.EdgeOptical[static_cast<size_t>(e)] || here;
            if (!_bfsSeen[target]) {
                _bfsSeen[target] = 1;
                _bfsOptical[target] = d;
                _bfsQueue.push_back(static_cast<int32_t>(target));
            } else if (!d && _bfsOptical[target]) {
                // An edge from a route without illusions reaches this tile as well, so the mark is
                // taken off.
                _bfsOptical[target] = 0;
            }
        }
    }
    config.DestinationCount[slot] = static_cast<uint32_t>(_destinationPool.size()) - first;
    return {first, config.DestinationCount[slot]};
}

// Companion of ExploreWalkTransitions for the tiles that one leaves out, cached the same way but
// in _plainPool. The start tile itself is not listed.
std::pair<uint32_t, uint32_t> PuzzleMoveGenerator::ExplorePlainTiles(Config& config, int32_t playerNodeId) {
    const size_t slot = static_cast<size_t>(playerNodeId & 0xFF);
    if (config.PlainAt[slot] >= 0) {
        return {static_cast<uint32_t>(config.PlainAt[slot]), config.PlainCount[slot]};
    }
    if (!config.Walk.Built) {
        BuildWalkGraph(config);
    }
    const WalkGraph& graph = config.Walk;
    const uint32_t first = static_cast<uint32_t>(_plainPool.size());
    config.PlainAt[slot] = static_cast<int32_t>(first);
    config.PlainCount[slot] = 0;
    const int32_t start = graph.PositionById[slot];
    if (start < 0) {
        return {first, 0};
    }
    // The tiles a tapped walk reaches: routes start on any tile but never pass over a trigger tile.
    _bfsSeen.assign(graph.NodeIds.size(), 0);
    _bfsQueue.clear();
    _bfsQueue.push_back(start);
    _bfsSeen[static_cast<size_t>(start)] = 1;
    for (size_t head = 0; head < _bfsQueue.size(); ++head) {
        const size_t n = static_cast<size_t>(_bfsQueue[head]);
        if (static_cast<int32_t>(n) != start) {
            if (graph.IsTrigger[n]) {
                continue;
            }
            // Tiles carried by a mechanism are crossed but not listed, because the other
            // exploration already offers them.
            if (graph.IsPlain[n]) {
                _plainPool.push_back(graph.NodeIds[n]);
            }
        }
        for (int32_t e = graph.FirstEdge[n]; e < graph.FirstEdge[n + 1]; ++e) {
            const size_t target = static_cast<size_t>(graph.EdgeTarget[static_cast<size_t>(e)]);
            if (!_bfsSeen[target]) {
                _bfsSeen[target] = 1;
                _bfsQueue.push_back(static_cast<int32_t>(target));
            }
        }
    }
    config.PlainCount[slot] = static_cast<uint32_t>(_plainPool.size()) - first;
    return {first, config.PlainCount[slot]};
}

// Adds the walks to plain tiles that AppendMoves does not list. configIndex must belong to the
// state's mechanism bits; walking leaves those alone, so the index is passed on unchanged.
void PuzzleMoveGenerator::AppendPlainWalks(PuzzleState state, int32_t configIndex, std::vector<Move>& out) {
    Config& config = *_configs[static_cast<size_t>(configIndex)];
    const auto [first, count] = ExplorePlainTiles(config, state.PlayerNodeId());
    for (uint32_t i = first; i < first + count; ++i) {
        // A plain fixed tile triggers nothing on arrival: only where she stands changes.
        out.push_back({state.WithPlayer(_plainPool[i]).Packed, WalkCode(_plainPool[i], false), configIndex});
    }
}

// Makes one mechanism move and checks the result against the cached configuration: nothing may
// collide, and the player's tile must still face up. next and nextConfig are written only on
// success, which lets callers preset them.
bool PuzzleMoveGenerator::TryMove(PuzzleState state, const MechanismDef* mech, int32_t delta,
                                  bool requirePlayerControllable, PuzzleState& next, int32_t& nextConfig) {
    const int32_t playerIndex = NodeIndexById(state.PlayerNodeId());
    // A tile list position of -1 means the player stands on no known tile, so no mechanism is
    // treated as carrying her.
    const int32_t playerMechId = playerIndex >= 0 ? _level.Nodes[static_cast<size_t>(playerIndex)].MechanismId
                                                  : Detail::NoPlayerMechanism;
    PuzzleState working = state;
    const Detail::MoveFailure failure = Detail::ComputeMechanismMove(
        _level, state, mech, delta, requirePlayerControllable, playerMechId,
        [this](int32_t id) { return MechanismById(id); }, working);
    if (failure != Detail::MoveFailure::None) {
        return false;
    }
    const Config& config = ConfigOf(working);
    if ((playerIndex >= 0 && !config.Up[static_cast<size_t>(playerIndex)]) || config.Collides) {
        return false;
    }
    next = working;
    nextConfig = config.Index;
    return true;
}

// Gives the same resulting state as PuzzleGraphEngine::ApplyArrivalTrigger, without the text and
// from cached lookups. The two must agree, because DecodeStep describes the walk with the other
// one.
PuzzleState PuzzleMoveGenerator::Arrive(PuzzleState state, const Config& config, const Destination& dest,
                                        int32_t& nextConfig) {
    // Preset to the current configuration; only a pulse seal that really moves something replaces
    // it, through TryMove.
    nextConfig = config.Index;
    const PuzzleState s = state.WithPlayer(dest.NodeId);
    if (dest.NodeIndex < 0) {
        return s;
    }
    const NodeDef& node = _level.Nodes[static_cast<size_t>(dest.NodeIndex)];
    switch (node.Kind) {
    case NodeKind::ToggleSeal:
        return node.SealIndex >= 0 && node.SealIndex < 8 ? s.WithFlippedToggle(node.SealIndex) : s;
    case NodeKind::AltarSeal:
        return node.SealIndex >= 0 && node.SealIndex < 8 ? s.WithAltarSealLit(node.SealIndex) : s;
    case NodeKind::PulseSeal: {
        // As in the engine, the drive comes from the state before arrival and the move starts from
        // s, so a seal that rides on a mechanism carries the player standing on it.
        const auto [mechId, delta] = Detail::PulseDriveOf(node, state);
        PuzzleState next = s;
        if (mechId < 0 || delta == 0 || !TryMove(s, MechanismById(mechId), delta, false, next, nextConfig)) {
            return s;
        }
        return next;
    }
    case NodeKind::Portal: {
        const int32_t partner = _portalPartnerIndex[static_cast<size_t>(dest.NodeIndex)];
        // Walking changes no mechanism bits, so the current configuration still tells whether the
        // exit faces up.
        if (partner < 0 || !config.Up[static_cast<size_t>(partner)]) {
            return s;
        }
        return s.WithPlayer(node.PortalPairNodeId);
    }
    default:
        return s;
    }
}

// Returns the block of operations for one toggle mask, building it on first use. Entry 2i is the
// +1 move of the i-th controllable mechanism and 2i + 1 its -1 move. The pointer lasts until
// another block is built for the same configuration, which may move the array.
const PuzzleMoveGenerator::OperationEntry* PuzzleMoveGenerator::OperationsOf(Config& config,
                                                                             int32_t toggleMask) {
    const size_t slot = static_cast<size_t>(toggleMask & 0xFF);
    if (config.OperationsAt[slot] >= 0) {
        return config.Operations.data() + config.OperationsAt[slot];
    }
    // Every altar lit and nobody standing anywhere: what remains fails only through those two.
    const PuzzleState probe =
        PuzzleState(config.Representative.Packed).WithToggleMask(toggleMask).WithAltarSealMask(0xFF);
    const size_t first = config.Operations.size();
    std::vector<OperationEntry> entries;
    for (const MechanismDef* mech : _controllable) {
        for (const int32_t delta : {1, -1}) {
            OperationEntry entry;
            // Moves that fail get an entry as well, so positions stay fixed; AppendMoves passes
            // over entries whose NextConfig is negative.
            entry.Code = OperateCode(mech->Id, delta);
            entry.RequiredAltars = mech->RequiredAltarMask;
            PuzzleState working = probe;
            const Detail::MoveFailure failure = Detail::ComputeMechanismMove(
                _level, probe, mech, delta, true, Detail::NoPlayerMechanism,
                [this](int32_t id) { return MechanismById(id); }, working);
            if (failure == Detail::MoveFailure::None) {
                const Config& next = ConfigOf(working);
                if (!next.Collides) {
                    entry.NextConfig = next.Index;
                    // A plain pointer is enough, since a configuration's Up list is filled at
                    // creation and not resized afterwards.
                    entry.NextUp = next.Up.data();
                    entry.NextBits = ConfigKey(working);
                    // The probe had no player, so the riding rule is left to AppendMoves: the mask
                    // gathers every mechanism in this move that must not carry her.
                    if (!mech->AllowRide) {
                        entry.NoRideMask |= static_cast<uint8_t>(1u << mech->Id);
                    }
                    for (const CouplingRule& rule : mech->Couplings) {
                        // A coupling that is switched off under this toggle mask moves nothing and
                        // adds no ban. This dependence is one reason the operations are kept per
                        // toggle mask. A negative bit number means the coupling is unconditional.
                        if (rule.ActiveWhenToggleBit >= 0 &&
                            probe.GetToggle(rule.ActiveWhenToggleBit) != rule.ActiveToggleValue) {
                            continue;
                        }
                        const MechanismDef* target = MechanismById(rule.TargetMechanismId);
                        if (target != nullptr && !target->AllowRide) {
                            entry.NoRideMask |= static_cast<uint8_t>(1u << target->Id);
                        }
                    }
                }
            }
            entries.push_back(entry);
        }
    }
    // Configurations live behind stable pointers, so `config` survived the ConfigOf calls above.
    config.Operations.insert(config.Operations.end(), entries.begin(), entries.end());
    // Stored as an offset because later insertions may move the array.
    config.OperationsAt[slot] = static_cast<int32_t>(first);
    return config.Operations.data() + first;
}

// Creates the configuration when the state has a new one; FindConfigIndex only looks and returns
// -1 instead.
int32_t PuzzleMoveGenerator::ConfigIndexOf(PuzzleState state) {
    return ConfigOf(state).Index;
}

int32_t PuzzleMoveGenerator::FindConfigIndex(PuzzleState state) const {
    const uint32_t key = ConfigKey(state);
    const size_t mask = _configKeys.size() - 1;
    // Ends at an empty slot for an unknown key, which ConfigOf guarantees by growing the table in
    // time.
    for (size_t slot = ConfigHash(key, mask); _configKeys[slot] != EmptyConfigKey; slot = (slot + 1) & mask) {
        if (_configKeys[slot] == key) {
            return _configSlots[slot];
        }
    }
    return -1;
}

// Prepares tables that number the combinations of player tile and seal bits within one
// configuration, so visited states can be indexed rather than hashed. Returns false, with
// _keysPerConfig left at 0, when the level does not suit this.
bool PuzzleMoveGenerator::EnableDenseKeys(PuzzleState start) {
    _keysPerConfig = 0;
    uint32_t toggles = 0;
    uint32_t altars = 0;
    for (const NodeDef& node : _level.Nodes) {
        // A tile id beyond the player byte would alias another tile when stored; keep the general path.
        if (node.Id < 0 || node.Id > 255) {
            return false;
        }
        if (node.SealIndex >= 0 && node.SealIndex < 8) {
            if (node.Kind == NodeKind::ToggleSeal) {
                // Only seals that have a tile can change during play, so only their bits need room
                // in the number.
                toggles |= 1u << node.SealIndex;
            } else if (node.Kind == NodeKind::AltarSeal) {
                altars |= 1u << node.SealIndex;
            }
        }
    }
    _densePlayer.fill(-1);
    _densePlayerCount = 0;
    for (const NodeDef& node : _level.Nodes) {
        // Tiles are numbered in list order without gaps, and a repeated id keeps its first number.
        if (_densePlayer[static_cast<size_t>(node.Id)] < 0) {
            _densePlayer[static_cast<size_t>(node.Id)] = static_cast<int32_t>(_densePlayerCount++);
        }
    }
    // The start may name a tile the level does not list. It gets an extra number, so every state
    // reached from there has one.
    if (_densePlayer[static_cast<size_t>(start.PlayerNodeId())] < 0) {
        _densePlayer[static_cast<size_t>(start.PlayerNodeId())] = static_cast<int32_t>(_densePlayerCount++);
    }
    // Toggles fill the low byte and altars the next, the same layout as the packed state shifted
    // right by 8. The remaining bits keep their value from the start state.
    _denseFreeBits = toggles | (altars << 8);
    _denseFixedBits = ((start.Packed >> 8) & 0xFFFFu) & ~_denseFreeBits;
    // Pulls the bits chosen by the second argument together at the low end. Value 0b00100000 with
    // bits 0b00100010 gives 0b10: bit 1 is clear and lands in place 0, bit 5 is set and lands in
    // place 1.
    const auto gather = [](uint32_t value, uint32_t bits) {
        uint32_t packed = 0;
        uint32_t out = 0;
        for (uint32_t bit = 0; bit < 8; ++bit) {
            if ((bits >> bit) & 1u) {
                packed |= ((value >> bit) & 1u) << out++;
            }
        }
        return packed;
    };
    const uint32_t toggleCount = static_cast<uint32_t>(__builtin_popcount(toggles));
    for (uint32_t v = 0; v < 256; ++v) {
        _denseGather[v] = gather(v, toggles);
        // Shifted past the toggle part so the two table values can be combined without
        // overlapping. With two toggles in use, the first altar becomes bit 2.
        _denseGatherHigh[v] = gather(v, altars) << toggleCount;
    }
    // Two toggles and one altar make 8 seal combinations, and with 12 player tiles that is 96 keys
    // per configuration. The limit below is inclusive: 64 combinations and 128 tiles give exactly
    // 8192 and pass, one more tile fails.
    _denseMaskCount = 1u << __builtin_popcount(_denseFreeBits);
    const uint64_t perConfig = static_cast<uint64_t>(_denseMaskCount) * _densePlayerCount;
    // Blocks beyond this size would make the visited sets of a search larger than hashing them.
    if (perConfig == 0 || perConfig > 8192) {
        return false;
    }
    _keysPerConfig = static_cast<uint32_t>(perConfig);
    return true;
}

void PuzzleMoveGenerator::AppendMoves(PuzzleState state, std::vector<Move>& out) {
    AppendMoves(state, ConfigOf(state).Index, out);
}

// Appends to out without clearing it, operations first and then walks. configIndex must match the
// state's mechanism bits, as it is not checked; the other overload looks it up.
void PuzzleMoveGenerator::AppendMoves(PuzzleState state, int32_t configIndex, std::vector<Move>& out) {
    Config& config = *_configs[static_cast<size_t>(configIndex)];
    if (_idsFitSlots) {
        const OperationEntry* ops = OperationsOf(config, state.ToggleMask());
        const int32_t playerIndex = NodeIndexById(state.PlayerNodeId());
        const int32_t playerMech =
            playerIndex >= 0 ? _level.Nodes[static_cast<size_t>(playerIndex)].MechanismId : -1;
        // Stays 0 when the player's tile is fixed or unknown, so the riding test below cannot
        // reject anything.
        const uint32_t playerMechBit =
            playerMech >= 0 && playerMech < PuzzleState::MaxMechanisms ? 1u << playerMech : 0u;
        const int32_t altars = state.AltarSealMask();
        // An operation replaces only bits 24 to 47; player, toggles and altars are carried over.
        const uint64_t kept = state.Packed & ~(uint64_t{0xFFFFFF} << 24);
        const size_t count = _controllable.size() * 2;
        for (size_t k = 0; k < count; ++k) {
            const OperationEntry& op = ops[k];
            // Applies what the cached probe left open. An operation needing altars 0b11 with only
            // 0b01 lit leaves 0b10 and is skipped.
            if (op.NextConfig < 0 || (op.RequiredAltars & ~altars) != 0 ||
                (op.NoRideMask & playerMechBit) != 0) {
                continue;
            }
            // Rejects a move that would tilt the player's own tile away from upright.
            if (playerIndex >= 0 && !op.NextUp[playerIndex]) {
                continue;
            }
            out.push_back({kept | (static_cast<uint64_t>(op.NextBits) << 24), op.Code, op.NextConfig});
        }
    } else {
        // General path for levels with mechanism ids outside the slots: each move is computed
        // afresh, under the same rules.
        for (const MechanismDef* mech : _controllable) {
            for (const int32_t delta : {1, -1}) {
                PuzzleState next;
                int32_t nextConfig = 0;
                if (TryMove(state, mech, delta, true, next, nextConfig)) {
                    out.push_back({next.Packed, OperateCode(mech->Id, delta), nextConfig});
                }
            }
        }
    }
    const auto [first, count] = ExploreWalkTransitions(config, state.PlayerNodeId());
    // Arrivals never add destinations, so the pool stays put while it is read.
    for (uint32_t i = first; i < first + count; ++i) {
        const Destination& dest = _destinationPool[i];
        int32_t nextConfig = 0;
        const PuzzleState next = Arrive(state, config, dest, nextConfig);
        // The code names the tile walked to, while the state holds the result of arriving, so
        // after a portal the two show different tiles.
        out.push_back({next.Packed, WalkCode(dest.NodeId, dest.Optical), nextConfig});
    }
}

// Bit 0 is clear for an operation, bits 1 to 16 hold the mechanism id and bit 17 is set for a
// negative delta. Mechanism 3 with delta -1 gives 6 + 131072 = 131078. Only the sign of delta is
// kept, which suffices for steps of one.
uint32_t PuzzleMoveGenerator::OperateCode(int32_t mechId, int32_t delta) {
    return (static_cast<uint32_t>(static_cast<uint16_t>(mechId)) << 1) | (delta < 0 ? 1u << 17 : 0u);
}

// Bit 0 is set for a walk, the id sits in bits 1 to 16 as above, and bit 18 marks an optical
// route. Node 5 gives 11, or 262155 with the optical mark.
uint32_t PuzzleMoveGenerator::WalkCode(int32_t nodeId, bool optical) {
    return 1u | (static_cast<uint32_t>(static_cast<uint16_t>(nodeId)) << 1) | (optical ? 1u << 18 : 0u);
}

SolverStep PuzzleMoveGenerator::DecodeStep(const LevelDefinition& level, PuzzleState before,
                                           PuzzleState after, uint32_t code) {
    SolverStep step;
    step.TargetId = static_cast<int16_t>(static_cast<uint16_t>((code >> 1) & 0xFFFFu));
    if ((code & 1u) == 0) {
        step.Kind = SolverActionKind::OperateMechanism;
        step.Delta = (code >> 17) & 1u ? -1 : 1;
        const MechanismDef* mech = level.GetMechanism(step.TargetId);
        step.Note = "Op(" + (mech != nullptr ? mech->Name : std::string()) +
                    (step.Delta > 0 ? " +1" : " -1") +
                    " -> st=" + std::to_string(after.GetMechState(step.TargetId)) + ")";
        return step;
    }
    step.Kind = SolverActionKind::WalkToNode;
    step.Delta = 0;
    step.UsedOptical = ((code >> 18) & 1u) != 0;
    const NodeDef* node = level.GetNode(step.TargetId);
    ArrivalEvent arrival;
    ApplyArrival(level, before, step.TargetId, arrival);
    const std::string description = DescribeArrival(arrival);
    step.Note =
        "Walk(->node " + std::to_string(step.TargetId) + ":" +
        std::string(node != nullptr ? PuzzleGraphEngine::NodeKindName(node->Kind) : std::string_view()) +
        ")" + (step.UsedOptical ? " [OPTICAL]" : "") + (description.empty() ? "" : " (" + description + ")");
    return step;
}

} // namespace Qiluan::Core
