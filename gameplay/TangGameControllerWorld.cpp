// The controller's side of the chapter world: building and dropping it, the visuals that follow the puzzle
// state (with the sound and effect of a newly formed optical bridge) and the world queries.
#include "gameplay/TangGameController.h"
#include "visuals/CoreToScene.h"

#include "gameplay/MechanismView.h"
#include "gameplay/NodeView.h"

namespace Qiluan::Gameplay {

void TangGameController::BuildWorldGeometry(const Core::LevelDefinition& level) {
    _world.reset();
    _world.emplace(GetScene(), level, _session.State, _services.CreateVfx);
}

void TangGameController::RefreshAllVisuals(bool announceNewOptical) {
    const Core::LevelDefinition* level = CurrentLevel();
    if (level == nullptr) {
        return;
    }
    glm::vec3 lastSeam(0.0f);
    int seams = 0;
    if (_world) {
        _world->RefreshViews(*level, _session.State);
        seams = _world->RebuildOpticalMarkers(*level, _session.State, lastSeam);
    } else {
        seams = ForEachOpticalConnection(*level, _session.State, {});
    }
    if (announceNewOptical && seams > _lastOpticalEdgeCount) {
        _audio->PlayOpticalAlign();
        Vfx().SpawnOpticalAlignResonance(lastSeam, PaletteGold(level), PaletteJade(level));
    }
    _lastOpticalEdgeCount = seams;
}

void TangGameController::UpdateTetherLines() {
    if (CurrentLevel() != nullptr && _world) {
        _world->UpdateTetherLines(_session.State);
    }
}

Engine::GameObject& TangGameController::CreateOpticalSeamSpark(glm::vec3 worldPos) {
    // Public for tools: without a world the spark simply lands in the scene root.
    Engine::GameObject* root = WorldRoot();
    static const std::shared_ptr<Engine::Material> noMaterial;
    return Gameplay::CreateOpticalSeamSpark(GetScene(), root != nullptr ? &root->GetTransform() : nullptr,
                                            _world ? _world->ArchitectureMaterial() : noMaterial, worldPos);
}

NodeView* TangGameController::FindNodeView(int nodeId) const {
    return _world ? _world->FindNodeView(nodeId) : nullptr;
}

MechanismView* TangGameController::FindMechanismView(int mechId) const {
    return _world ? _world->FindMechanismView(mechId) : nullptr;
}

ProtagonistController* TangGameController::Protagonist() const {
    return _world ? _world->Protagonist() : nullptr;
}

Engine::GameObject* TangGameController::WorldRoot() const {
    return _world ? _world->Root() : nullptr;
}

// A missing view gives the zero vector, which a caller cannot tell from a tile at the origin.
glm::vec3 TangGameController::GetNodeWorldCenter(int nodeId) const {
    NodeView* view = FindNodeView(nodeId);
    return view != nullptr ? view->GetWalkSurfaceWorldPos() : glm::vec3(0.0f);
}

glm::vec3 TangGameController::GetMechanismHandleWorldPos(int mechId) const {
    MechanismView* view = FindMechanismView(mechId);
    if (view == nullptr || view->HandleTransform == nullptr) {
        return glm::vec3(0.0f);
    }
    return view->HandleTransform->Position();
}

} // namespace Qiluan::Gameplay
