// Every procedural mesh one chapter needs, chosen by the same rules the world assembly follows
// (handles of controllable mechanisms, tiles, substructures, roofs, ornaments and the protagonist).
// Used to budget and check a chapter's geometry without building its scene.
#pragma once

#include "core/LevelDefinition.h"
#include "engine/MeshData.h"

#include <vector>

namespace Qiluan::Visuals {

struct TangMeshFactoryLevelSet {
    static std::vector<Engine::MeshData> BuildAll(const Core::LevelDefinition& level);
};

} // namespace Qiluan::Visuals
