/*
 * Resolves record ids through lazily built maps from id to list position. The first lookup of
 * either kind builds both maps, and they are not refreshed afterwards, so changing a list requires
 * RebuildIndices before the next lookup.
 */
#include "LevelDefinition.h"

namespace Qiluan::Core {

namespace {

template <typename Record>
std::unordered_map<int32_t, size_t> BuildIndex(const std::vector<Record>& records) {
    std::unordered_map<int32_t, size_t> index(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        index[records[i].Id] = i; // later records replace earlier ones
    }
    return index;
}

} // namespace

void LevelDefinition::RebuildIndices() const {
    _nodeById = BuildIndex(Nodes);
    _mechById = BuildIndex(Mechanisms);
}

const NodeDef* LevelDefinition::GetNode(int32_t id) const {
    if (!_nodeById) {
        RebuildIndices();
    }
    const auto it = _nodeById->find(id);
    // The bounds check covers a list that shrank after indexing, where a stored position may lie
    // past the end.
    return it == _nodeById->end() || it->second >= Nodes.size() ? nullptr : &Nodes[it->second];
}

const MechanismDef* LevelDefinition::GetMechanism(int32_t id) const {
    if (!_mechById) {
        RebuildIndices();
    }
    const auto it = _mechById->find(id);
    return it == _mechById->end() || it->second >= Mechanisms.size() ? nullptr : &Mechanisms[it->second];
}

} // namespace Qiluan::Core
