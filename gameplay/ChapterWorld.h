// Everything built for one chapter: the world root and its scene objects, the generated meshes and
// materials, the tile and mechanism views, tethers, optical seam sparks, the protagonist and the world's
// effect system. Destroying it takes the whole world down.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleState.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "gameplay/GameServices.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Qiluan::Engine {
class Engine;
class MeshRenderer;
} // namespace Qiluan::Engine

namespace Qiluan::Gameplay {

class MechanismView;
class NodeView;
class ProtagonistController;

class ChapterWorld {
public:
    struct TetherEntry {
        Engine::ComponentRef<Engine::LineRenderer> Line;
        int MechanismId = 0;
        int TargetMechanismId = 0;
        int ActiveWhenToggleBit = -1;
        bool ActiveToggleValue = true;
    };

    // Builds the world of `level` in `state` under a new root object of `scene` (shaders from its engine,
    // when it has one). `createVfx` (may be empty) makes the world's effect system.
    ChapterWorld(Engine::Scene& scene, const Core::LevelDefinition& level, Core::PuzzleState state,
                 const std::function<std::unique_ptr<IInteractiveVfx>(Engine::Transform&)>& createVfx);
    // Disposes the effects, stops a walk or warp still running (the old world only goes at the end of the
    // frame, and it must not finish into the next chapter's state) and destroys the root.
    ~ChapterWorld();
    ChapterWorld(const ChapterWorld&) = delete;
    ChapterWorld& operator=(const ChapterWorld&) = delete;

    Engine::GameObject* Root() const { return _scene.Get(_root); }
    IInteractiveVfx& Vfx() const { return *_vfx; }
    ProtagonistController* Protagonist() const { return _protagonist.Get(); }
    NodeView* FindNodeView(int nodeId) const;
    MechanismView* FindMechanismView(int mechId) const;
    bool IsAnyMechanismAnimating() const;
    const std::shared_ptr<Engine::Material>& ArchitectureMaterial() const { return _archMaterial; }
    // The same material with the mist kept light: mechanisms, their handles and tiles, and 云裳.
    const std::shared_ptr<Engine::Material>& WorkingPartsMaterial() const { return _workingPartsMaterial; }
    const std::shared_ptr<Engine::Material>& TetherMaterial() const { return _tetherMaterial; }
    size_t MeshCount() const { return _meshes.size(); }
    const std::vector<TetherEntry>& Tethers() const { return _tethers; }
    size_t OpticalMarkerCount() const { return _opticalMarkers.size(); }

    // Tile and mechanism views follow `state`.
    void RefreshViews(const Core::LevelDefinition& level, Core::PuzzleState state);
    // Replaces the seam sparks with one per optical connection of `state`; returns the number of optical
    // connections, and in `lastSeam` the point of the last spark.
    int RebuildOpticalMarkers(const Core::LevelDefinition& level, Core::PuzzleState state,
                              glm::vec3& lastSeam);
    void UpdateTetherLines(Core::PuzzleState state);

private:
    // How deep the dusk mist may tint a piece: the still architecture sinks into it; what the player works
    // with (mechanisms, their handles and the tiles they carry) and 云裳 herself stay clear of it, so they
    // never read as backdrop.
    enum class Mist { Deep, Light };

    std::shared_ptr<Engine::Mesh> AddMesh(Engine::MeshData data);
    Engine::MeshRenderer& AddMeshRenderer(Engine::GameObject& object, Engine::MeshData data,
                                          Mist mist = Mist::Deep);
    void BuildMechanism(const Core::MechanismDef& mech, const Core::PaletteDef& pal);
    void BuildNode(const Core::LevelDefinition& level, const Core::NodeDef& node);
    void BuildProtagonist(Core::PuzzleState state);

    Engine::Scene& _scene;
    Engine::GameObjectHandle _root;
    std::shared_ptr<Engine::Material> _archMaterial;
    std::shared_ptr<Engine::Material> _workingPartsMaterial; // _archMaterial with the mist kept light
    std::shared_ptr<Engine::Material> _tetherMaterial;
    std::vector<std::shared_ptr<Engine::Mesh>> _meshes;
    std::map<int, Engine::ComponentRef<NodeView>> _nodeViews;
    std::map<int, Engine::ComponentRef<MechanismView>> _mechViews;
    std::vector<TetherEntry> _tethers;
    std::vector<Engine::GameObjectHandle> _opticalMarkers;
    Engine::ComponentRef<ProtagonistController> _protagonist;
    std::unique_ptr<IInteractiveVfx> _vfx;
};

// The spark that marks an optical seam, under `parent` (the scene root when null); `material` is the
// world's architecture material.
Engine::GameObject& CreateOpticalSeamSpark(Engine::Scene& scene, Engine::Transform* parent,
                                           const std::shared_ptr<Engine::Material>& material,
                                           glm::vec3 worldPos);

// Visits each optical connection of `state` once (either direction); returns how many there are.
int ForEachOpticalConnection(const Core::LevelDefinition& level, Core::PuzzleState state,
                             const std::function<void(const Core::GraphEdge&)>& visit);

// Colours of the move effects: the palette's gold trim and jade accent, with their fallbacks.
Color PaletteGold(const Core::LevelDefinition* level);
Color PaletteJade(const Core::LevelDefinition* level);

} // namespace Qiluan::Gameplay
