// World assembly of a chapter (scene objects, meshes, views, tethers, the protagonist) and the pieces of it
// that follow the puzzle state: view refreshes, optical seam sparks and the tether curves.
#include "gameplay/ChapterWorld.h"

#include "core/PuzzleGraphEngine.h"
#include "core/TangPaletteUtil.h"
#include "engine/Engine.h"
#include "engine/MeshRenderer.h"
#include "engine/Physics.h"
#include "engine/Primitives.h"
#include "engine/StaticBatching.h"
#include "gameplay/MechanismHandleTrigger.h"
#include "gameplay/MechanismView.h"
#include "gameplay/NodeView.h"
#include "gameplay/ProtagonistController.h"
#include "visuals/CoreToScene.h"
#include "visuals/TangMeshFactory.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Qiluan::Gameplay {

using Core::NodeKind;
using Core::PuzzleGraphEngine;
using Core::TangPaletteUtil;
using Visuals::TangMeshFactory;

namespace {

// The still architecture takes the mist at 0.94; the working parts keep a trace of it, enough to sit in the
// same dusk without fading into the salmon haze behind them.
constexpr float WorkingPartsMist = 0.3f;
// A slider knob is small on screen; its tap sphere reaches past it so a thumb finds it (a walkable tile
// behind the margin still wins, see MechanismHandleTrigger::FirmRadius).
constexpr float SliderHandleKnobRadius = 0.56f;
constexpr float SliderHandleTapRadius = 0.95f;

Color Hex(const std::string& hex, Core::Rgba fallback) {
    return Visuals::ToColor(TangPaletteUtil::ParseHex(hex, fallback));
}

glm::vec3 ToVec(Core::Int3 v) {
    return Visuals::ToVec3(Core::ToScene(v));
}

void SetEmission(Engine::Renderer& renderer, Color color, float strength, float pulseSpeed) {
    Engine::PropertyBlock block;
    ApplyEmission(renderer, block, {color, strength, pulseSpeed});
}

std::string Format(const char* pattern, int a, const std::string& b) {
    return std::string(pattern) + std::to_string(a) + "_" + b;
}

} // namespace

Color PaletteGold(const Core::LevelDefinition* level) {
    const std::string hex = level != nullptr ? level->Palette.GoldTrimHex : std::string();
    return Visuals::ToColor(Core::TangPaletteUtil::ParseHex(hex, {0.96f, 0.82f, 0.44f, 1.0f}));
}

Color PaletteJade(const Core::LevelDefinition* level) {
    const std::string hex = level != nullptr ? level->Palette.JadeAccentHex : std::string();
    return Visuals::ToColor(Core::TangPaletteUtil::ParseHex(hex, {0.36f, 0.94f, 0.78f, 1.0f}));
}

ChapterWorld::ChapterWorld(
    Engine::Scene& scene, const Core::LevelDefinition& level, Core::PuzzleState state,
    const std::function<std::unique_ptr<IInteractiveVfx>(Engine::Transform&)>& createVfx)
    : _scene(scene) {
    Engine::Engine* engine = scene.GetEngine();
    Engine::GameObject& root = scene.CreateObject("World_" + level.Id);
    _root = root.Handle();
    const Core::PaletteDef& pal = level.Palette;

    std::shared_ptr<Engine::Shader> archShader;
    std::shared_ptr<Engine::Shader> spriteShader;
    if (engine != nullptr) {
        archShader = engine->Shaders().Find("Qiluan/TangArchitecture");
        if (!archShader) {
            archShader = engine->Shaders().Find(Engine::ShaderRegistry::DefaultDiffuse);
        }
        spriteShader = engine->Shaders().Find(Engine::ShaderRegistry::DefaultSprite);
        if (!spriteShader) {
            spriteShader = engine->Shaders().Find(Engine::ShaderRegistry::DefaultDiffuse);
        }
    }
    _archMaterial = Engine::Material::Create(archShader);
    _archMaterial->Name = "TangArchitecture_" + level.Id;
    _archMaterial->SetColor("_TopColor", {1.0f, 0.97f, 0.92f, 1.0f});
    _archMaterial->SetColor("_LeftColor", {0.95f, 0.79f, 0.70f, 1.0f});
    const Color shadow = Hex(pal.ShadowWallHex, {0.32f, 0.24f, 0.40f, 1.0f});
    _archMaterial->SetColor("_RightColor", glm::mix(shadow, Color(0.48f, 0.42f, 0.60f, 1.0f), 0.38f) * 1.25f);
    _archMaterial->SetColor("_BottomColor", {0.18f, 0.14f, 0.26f, 1.0f});
    _archMaterial->SetColor("_GradientTint", Hex(pal.SkyTopHex, {0.16f, 0.16f, 0.30f, 1.0f}) * 1.35f);
    _archMaterial->SetColor("_GoldLineColor", Hex(pal.GoldTrimHex, {0.93f, 0.76f, 0.40f, 1.0f}));
    _archMaterial->SetColor("_FogColor", Hex(pal.FogHex, {0.80f, 0.52f, 0.44f, 1.0f}));
    _archMaterial->SetFloat("_FogBottomY", -7.8f);
    _archMaterial->SetFloat("_FogTopY", 0.5f);
    _workingPartsMaterial = Engine::Material::CopyOf(*_archMaterial);
    _workingPartsMaterial->Name = "TangArchitecture_" + level.Id + "_WorkingParts";
    _workingPartsMaterial->SetFloat("_FogAmount", WorkingPartsMist);
    _tetherMaterial = Engine::Material::Create(spriteShader);
    _tetherMaterial->Name = "Tether_" + level.Id;

    for (const Core::MechanismDef& mech : level.Mechanisms) {
        BuildMechanism(mech, pal);
        // A resumed attempt starts with its wheels and bridges where the player left them: posed before the
        // static batching below bakes the architecture in place, so the next turn eases from there.
        if (MechanismView* view = FindMechanismView(mech.Id)) {
            view->ApplyImmediate(state.GetMechState(mech.Id));
        }
    }
    for (const Core::NodeDef& node : level.Nodes) {
        BuildNode(level, node);
    }
    for (const Core::MechanismDef& mech : level.Mechanisms) {
        for (const Core::CouplingRule& rule : mech.Couplings) {
            Engine::GameObject& obj = scene.CreateObject("Tether_" + std::to_string(mech.Id) + "_to_" +
                                                             std::to_string(rule.TargetMechanismId),
                                                         &root.GetTransform());
            auto& line = obj.AddComponent<Engine::LineRenderer>();
            line.SetPositionCount(12);
            line.StartWidth = 0.045f;
            line.EndWidth = 0.045f;
            line.UseWorldSpace = true;
            line.SetMaterial(_tetherMaterial);
            _tethers.push_back(
                {&line, mech.Id, rule.TargetMechanismId, rule.ActiveWhenToggleBit, rule.ActiveToggleValue});
        }
    }
    BuildProtagonist(state);
    // The architecture never moves once built: one draw per material instead of one per piece. A piece
    // that starts moving (a turning wheel, a dipping tile) leaves its batch until it rests again.
    Engine::CombineStaticMeshes(root.GetTransform());

    if (createVfx) {
        _vfx = createVfx(root.GetTransform());
        if (_vfx) {
            if (ProtagonistController* hero = _protagonist.Get()) {
                _vfx->AttachRibbonStarlightTrail(hero->GetTransform(), PaletteGold(&level),
                                                 PaletteJade(&level));
            }
        }
    }
    if (!_vfx) {
        _vfx = std::make_unique<NullInteractiveVfx>();
    }
}

ChapterWorld::~ChapterWorld() {
    _vfx->DisposeAll();
    if (ProtagonistController* hero = _protagonist.Get()) {
        hero->StopAllTasks();
    }
    if (Engine::GameObject* root = Root()) {
        root->SetActive(false);
        _scene.Destroy(*root);
    }
    // Meshes and materials are shared pointers: the members' release lets them go as soon as the last
    // renderer of the (deferred) destroyed world does.
}

std::shared_ptr<Engine::Mesh> ChapterWorld::AddMesh(Engine::MeshData data) {
    auto mesh = Engine::Mesh::Create(std::move(data));
    _meshes.push_back(mesh);
    return mesh;
}

Engine::MeshRenderer& ChapterWorld::AddMeshRenderer(Engine::GameObject& object, Engine::MeshData data,
                                                    Mist mist) {
    return object.AddComponent<Engine::MeshRenderer>(
        AddMesh(std::move(data)), mist == Mist::Light ? _workingPartsMaterial : _archMaterial);
}

void ChapterWorld::BuildMechanism(const Core::MechanismDef& mech, const Core::PaletteDef& pal) {
    Engine::Scene& scene = _scene;
    Engine::GameObject& obj =
        scene.CreateObject(Format("Mech_", mech.Id, mech.Name), &Root()->GetTransform());
    auto& view = obj.AddComponent<MechanismView>();
    view.Init(mech);
    _mechViews[mech.Id] = &view;
    if (!mech.PlayerControllable) {
        return;
    }
    Engine::GameObject& handle = scene.CreateObject("Handle_" + std::to_string(mech.Id), &obj.GetTransform());
    Engine::Transform& ht = handle.GetTransform();
    ht.SetLocalPosition(ToVec(mech.HandleLocalOffset));
    const bool slide = mech.Kind == Core::MechanismKind::Slide;
    if (!slide) {
        if (mech.Axis == Core::AxisKind::Z) {
            ht.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
        } else if (mech.Axis == Core::AxisKind::X) {
            ht.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
        }
    }
    auto& renderer = AddMeshRenderer(
        handle, slide ? TangMeshFactory::BuildSliderHandle(pal) : TangMeshFactory::BuildWheelHandle(pal),
        Mist::Light);
    auto& trigger = handle.AddComponent<MechanismHandleTrigger>();
    if (slide) {
        // The knob itself, plus a margin that makes the zone a thumb wide on a phone.
        handle.AddComponent<Engine::SphereCollider>().Radius = SliderHandleTapRadius;
        trigger.FirmRadius = SliderHandleKnobRadius;
    } else {
        handle.AddComponent<Engine::BoxCollider>().Size = glm::vec3(1.96f, 0.36f, 1.96f);
    }
    trigger.MechanismId = mech.Id;
    trigger.Owner = &view;
    // A roof or a tower in front must not hide what the player grabs: it shows through as a silhouette.
    renderer.SeeThrough = true;
    view.HandleTransform = &ht;
    view.HandleRenderer = &renderer;
}

void ChapterWorld::BuildNode(const Core::LevelDefinition& level, const Core::NodeDef& node) {
    Engine::Scene& scene = _scene;
    const Core::PaletteDef& pal = level.Palette;
    Engine::Transform* parent = &Root()->GetTransform();
    const Mist mist = node.MechanismId >= 0 ? Mist::Light : Mist::Deep;
    if (node.MechanismId >= 0) {
        if (MechanismView* carrier = FindMechanismView(node.MechanismId)) {
            parent = &carrier->GetTransform();
        }
    }
    Engine::GameObject& obj = scene.CreateObject(
        Format("Node_", node.Id, std::string(PuzzleGraphEngine::NodeKindName(node.Kind))), parent);
    Engine::Transform& t = obj.GetTransform();
    t.SetLocalPosition(ToVec(node.LocalPos));
    if (node.LocalNormal != Core::Int3::Up) {
        const glm::vec3 n = ToVec(node.LocalNormal);
        if (node.LocalNormal == Core::Int3::Down) {
            t.SetLocalRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(1, 0, 0)));
        } else if (glm::dot(n, n) > 0.0f) {
            // Shortest turn from up to the normal: about their common perpendicular.
            const glm::vec3 up(0, 1, 0);
            const glm::vec3 dir = glm::normalize(n);
            const glm::vec3 axis = glm::cross(up, dir);
            const float angle = std::acos(std::clamp(glm::dot(up, dir), -1.0f, 1.0f));
            if (glm::length(axis) > 1e-6f) {
                t.SetLocalRotation(glm::angleAxis(angle, glm::normalize(axis)));
            }
        }
    }
    if (node.Kind == NodeKind::Stair) {
        AddMeshRenderer(obj, TangMeshFactory::BuildStairTile(node.StairLocalDir, pal), mist);
    } else {
        AddMeshRenderer(obj, TangMeshFactory::BuildPalaceTile(node.VisualStyle, pal, level.ArchitectureTheme),
                        mist);
    }
    auto& view = obj.AddComponent<NodeView>();
    view.Init(node);
    _nodeViews[node.Id] = &view;
    if (PuzzleGraphEngine::IsWalkableNode(node)) {
        obj.AddComponent<Engine::BoxCollider>().Size = glm::vec3(1.0f);
    }

    if (node.PillarDepth > 0 && node.LocalNormal == Core::Int3::Up &&
        node.VisualStyle != Core::TileVisualStyle::JadeBridge) {
        Engine::GameObject& sub = scene.CreateObject("Substructure", &t);
        AddMeshRenderer(
            sub, TangMeshFactory::BuildArchitecturalSubstructure(node, level.ArchitectureTheme, pal), mist);
    }
    if (node.HasRoof && node.Kind != NodeKind::Goal) {
        Engine::GameObject& roof = scene.CreateObject("TangRoof", &t);
        AddMeshRenderer(
            roof, TangMeshFactory::BuildTangPagodaRoof(pal, level.ArchitectureTheme, node.RoofTier), mist);
    }
    if (node.HasLantern && node.Kind != NodeKind::Goal && node.Kind != NodeKind::Portal) {
        Engine::GameObject& lantern = scene.CreateObject("Lantern", &t);
        lantern.GetTransform().SetLocalPosition({0.36f, 0.5f, 0.36f});
        SetEmission(AddMeshRenderer(lantern, TangMeshFactory::BuildLantern(pal), mist),
                    {1.0f, 0.68f, 0.28f, 1.0f}, 0.55f, 1.8f);
    }
    const Core::Rgba sealGold{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    switch (node.Kind) {
    case NodeKind::ToggleSeal:
    case NodeKind::AltarSeal:
    case NodeKind::PulseSeal: {
        const Color primary = node.Kind == NodeKind::AltarSeal
                                  ? Hex(pal.GoldTrimHex, sealGold)
                                  : Hex(pal.JadeAccentHex, {0.0f, 1.0f, 1.0f, 1.0f});
        const Color rim = Hex(pal.GoldTrimHex, sealGold);
        Engine::GameObject& sigil = scene.CreateObject("SealSigil", &t);
        view.SealRenderer = &AddMeshRenderer(sigil, TangMeshFactory::BuildSealSigil(primary, rim), mist);
        break;
    }
    case NodeKind::Goal: {
        Engine::GameObject& crown = scene.CreateObject("GoldenLotusCrown", &t);
        view.LotusRenderer = &AddMeshRenderer(crown, TangMeshFactory::BuildLotusCrown(pal), mist);
        view.LotusCrownTransform = &crown.GetTransform();
        break;
    }
    case NodeKind::Portal: {
        Engine::GameObject& gate = scene.CreateObject("MoonGate", &t);
        SetEmission(AddMeshRenderer(gate, TangMeshFactory::BuildMoonGate(pal), mist),
                    {0.28f, 0.85f, 0.78f, 1.0f}, 0.42f, 2.2f);
        break;
    }
    default:
        break;
    }
}

void ChapterWorld::BuildProtagonist(Core::PuzzleState state) {
    Engine::Scene& scene = _scene;
    Engine::GameObject& obj = scene.CreateObject("Protagonist_YunShang", &Root()->GetTransform());
    Engine::GameObject& visual = scene.CreateObject("Visual", &obj.GetTransform());
    SetEmission(AddMeshRenderer(visual, TangMeshFactory::BuildProtagonistMesh(), Mist::Light),
                {1.0f, 0.92f, 0.76f, 1.0f}, 0.16f, 0.0f);
    Engine::GameObject& halo = scene.CreateObject("CelestialHalo", &visual.GetTransform());
    halo.GetTransform().SetLocalPosition({0.0f, 1.02f, -0.14f});
    SetEmission(AddMeshRenderer(halo, TangMeshFactory::BuildProtagonistHaloMesh(), Mist::Light),
                {1.0f, 0.85f, 0.4f, 1.0f}, 0.88f, 1.8f);
    Engine::GameObject& ribbons = scene.CreateObject("CelestialRibbons", &visual.GetTransform());
    SetEmission(AddMeshRenderer(ribbons, TangMeshFactory::BuildProtagonistRibbonsMesh(), Mist::Light),
                {0.45f, 0.96f, 0.84f, 1.0f}, 0.36f, 0.0f);
    // She must never be lost behind a pagoda: where architecture hides her, her silhouette shows through.
    for (Engine::GameObject* part : {&visual, &halo, &ribbons}) {
        if (auto* renderer = part->GetComponent<Engine::MeshRenderer>()) {
            renderer->SeeThrough = true;
        }
    }
    auto& hero = obj.AddComponent<ProtagonistController>();
    hero.Init(visual.GetTransform(), halo.GetTransform(), ribbons.GetTransform());
    _protagonist = &hero;
    hero.SnapToNode(FindNodeView(state.PlayerNodeId()));
}

NodeView* ChapterWorld::FindNodeView(int nodeId) const {
    auto it = _nodeViews.find(nodeId);
    return it != _nodeViews.end() ? it->second.Get() : nullptr;
}

MechanismView* ChapterWorld::FindMechanismView(int mechId) const {
    auto it = _mechViews.find(mechId);
    return it != _mechViews.end() ? it->second.Get() : nullptr;
}

bool ChapterWorld::IsAnyMechanismAnimating() const {
    for (const auto& [id, ref] : _mechViews) {
        if (MechanismView* view = ref.Get(); view != nullptr && view->IsAnimating()) {
            return true;
        }
    }
    return false;
}

Engine::GameObject& CreateOpticalSeamSpark(Engine::Scene& scene, Engine::Transform* parent,
                                           const std::shared_ptr<Engine::Material>& material,
                                           glm::vec3 worldPos) {
    Engine::GameObject& spark = scene.CreateObject("OpticalSeamSpark", parent);
    spark.GetTransform().SetPosition(worldPos);
    spark.GetTransform().SetLocalScale({0.18f, 0.06f, 0.18f});
    std::shared_ptr<Engine::Mesh> sphere;
    if (Engine::Engine* engine = scene.GetEngine()) {
        sphere = engine->PrimitiveMesh(Engine::PrimitiveType::Sphere);
    } else {
        sphere = Engine::Mesh::Create(Engine::Primitives::Sphere());
    }
    auto& renderer = spark.AddComponent<Engine::MeshRenderer>(sphere, material);
    SetEmission(renderer, {1.0f, 0.88f, 0.45f, 1.0f}, 1.6f, 4.5f);
    return spark;
}

void ChapterWorld::RefreshViews(const Core::LevelDefinition& level, Core::PuzzleState state) {
    for (auto& [id, ref] : _nodeViews) {
        if (NodeView* view = ref.Get()) {
            view->RefreshStateVisuals(level, state);
        }
    }
    for (auto& [id, ref] : _mechViews) {
        if (MechanismView* view = ref.Get()) {
            view->RefreshStatus(level, state);
        }
    }
}

int ForEachOpticalConnection(const Core::LevelDefinition& level, Core::PuzzleState state,
                             const std::function<void(const Core::GraphEdge&)>& visit) {
    const Core::AdjacencyMap adjacency = PuzzleGraphEngine::BuildAdjacency(level, state);
    std::unordered_set<uint64_t> seen;
    int count = 0;
    for (const Core::AdjacencyMap::Entry& entry : adjacency.Entries()) {
        for (const Core::GraphEdge& edge : entry.Edges) {
            if (edge.Kind != Core::EdgeKind::OpticalIllusion) {
                continue;
            }
            const uint64_t lo =
                static_cast<uint64_t>(static_cast<uint32_t>(std::min(edge.FromId, edge.ToId)));
            const uint64_t hi =
                static_cast<uint64_t>(static_cast<uint32_t>(std::max(edge.FromId, edge.ToId)));
            if (!seen.insert(hi | (lo << 16)).second) {
                continue;
            }
            ++count;
            if (visit) {
                visit(edge);
            }
        }
    }
    return count;
}

int ChapterWorld::RebuildOpticalMarkers(const Core::LevelDefinition& level, Core::PuzzleState state,
                                        glm::vec3& lastSeam) {
    for (Engine::GameObjectHandle marker : _opticalMarkers) {
        _scene.Destroy(marker);
    }
    _opticalMarkers.clear();
    lastSeam = glm::vec3(0.0f);
    return ForEachOpticalConnection(level, state, [&](const Core::GraphEdge& edge) {
        const Core::NodeDef* from = level.GetNode(edge.FromId);
        Engine::GameObject* root = Root();
        if (from != nullptr && FindNodeView(edge.FromId) != nullptr && root != nullptr) {
            lastSeam = ToVec(PuzzleGraphEngine::GetWorldPos(level, state, *from)) +
                       0.54f * glm::vec3(0, 1, 0) + 0.5f * ToVec(edge.StepDir);
            _opticalMarkers.push_back(
                CreateOpticalSeamSpark(_scene, &root->GetTransform(), _archMaterial, lastSeam).Handle());
        }
    });
}

void ChapterWorld::UpdateTetherLines(Core::PuzzleState state) {
    const bool yin = state.GetToggle(0);
    const Color color = yin ? Color(1.0f, 0.72f, 0.30f, 0.55f) : Color(0.32f, 0.92f, 0.76f, 0.5f);
    for (TetherEntry& tether : _tethers) {
        Engine::LineRenderer* line = tether.Line.Get();
        if (line == nullptr) {
            continue;
        }
        const bool shown = tether.ActiveWhenToggleBit < 0 ||
                           state.GetToggle(tether.ActiveWhenToggleBit) == tether.ActiveToggleValue;
        line->SetEnabled(shown);
        if (!shown) {
            continue;
        }
        MechanismView* a = FindMechanismView(tether.MechanismId);
        MechanismView* b = FindMechanismView(tether.TargetMechanismId);
        if (a == nullptr || b == nullptr) {
            continue;
        }
        const glm::vec3 down(0.0f, -1.0f, 0.0f);
        const glm::vec3 p0 = a->GetTransform().Position() + 0.45f * down;
        const glm::vec3 p2 = b->GetTransform().Position() + 0.45f * down;
        const glm::vec3 m = (p0 + p2) * 0.5f + 0.85f * down;
        line->StartColor = color;
        line->EndColor = color;
        const size_t n = line->PositionCount();
        for (size_t i = 0; i < n; ++i) {
            const float t =
                n > 1 ? std::clamp(static_cast<float>(i) / static_cast<float>(n - 1), 0.0f, 1.0f) : 0.0f;
            line->SetPosition(i, glm::mix(glm::mix(p0, m, t), glm::mix(m, p2, t), t));
        }
    }
}

} // namespace Qiluan::Gameplay
