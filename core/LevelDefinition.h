// The chapter data model: tiles, mechanisms, their rules, the palette and the chapter's texts.
// Plain records built once by the catalog and only read afterwards; all play state lives in PuzzleState.
#pragma once

#include "Int3.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Qiluan::Core {

enum class NodeKind : int32_t {
    Walkable = 0,
    Decorative = 1,
    Stair = 2,
    Start = 3,
    Goal = 4,
    ToggleSeal = 5,
    AltarSeal = 6,
    PulseSeal = 7,
    Portal = 8,
};

enum class MechanismKind : int32_t { Rotate = 0, Slide = 1 };

enum class ArchTheme : int32_t {
    HangingTemplePenglai = 0,
    YingxianStarBronze = 1,
    DunhuangLotusArch = 2,
    GuanghanWhiteJade = 3,
    DamingSumeruImperial = 4,
};

enum class TileVisualStyle : int32_t {
    Marble = 0,
    VermilionPillar = 1,
    GoldRoof = 2,
    PavilionEave = 3,
    JadeBridge = 4,
    LotusAltar = 5,
    MoonGate = 6,
    SealDais = 7,
    StairMarble = 8,
    LanternPost = 9,
};

// Makes another mechanism move along with the one that owns the rule.
struct CouplingRule {
    int32_t TargetMechanismId = 0;
    int32_t DeltaPerForwardStep = 0;  // 0 makes the rule inert
    int32_t ActiveWhenToggleBit = -1; // -1: always active
    bool ActiveToggleValue = true;
};

// A forbidden pair of states between the owning mechanism and another one.
struct InterlockRule {
    int32_t OtherMechanismId = 0;
    int32_t ForbiddenSelfState = 0;
    int32_t ForbiddenOtherState = 0;
};

struct MechanismDef {
    int32_t Id = 0; // 0..7, also the 3-bit slot in the puzzle state
    std::string Name;
    MechanismKind Kind = MechanismKind::Rotate;
    AxisKind Axis = AxisKind::X;
    Int3 Pivot{};
    int32_t StateCount = 4; // 1..8
    int32_t InitialState = 0;
    int32_t StepDistance = 1;
    bool PlayerControllable = true;
    bool AllowRide = true;
    bool WrapAround = true;
    Int3 HandleLocalOffset{};
    int32_t RequiredToggleMask = 0;
    int32_t ForbiddenToggleMask = 0;
    int32_t RequiredAltarMask = 0;
    std::vector<CouplingRule> Couplings;
    std::vector<InterlockRule> Interlocks;
};

struct NodeDef {
    int32_t Id = 0;           // 0..255
    int32_t MechanismId = -1; // -1: fixed in the world
    Int3 LocalPos{};
    Int3 LocalNormal = Int3::Up;
    NodeKind Kind = NodeKind::Walkable;
    TileVisualStyle VisualStyle = TileVisualStyle::Marble;
    Int3 StairLocalDir = Int3::Right;
    int32_t SealIndex = -1;
    int32_t PulseDelta = 1;
    int32_t PulseAltTargetId = -1;
    int32_t PulseAltDelta = 0;
    int32_t PulseToggleBit = -1;
    int32_t PortalPairNodeId = -1;
    int32_t PillarDepth = 0;
    bool HasLantern = false;
    bool HasRoof = false;
    int32_t RoofTier = 1;
};

// Eleven #RRGGBB colours: sky and light first, then architecture and accents.
struct PaletteDef {
    std::string Id;
    std::string SkyTopHex;
    std::string SkyMidHex;
    std::string SkyHorizonHex;
    std::string FogHex;
    std::string SunHex;
    std::string MarbleTopHex;
    std::string VermilionWallHex;
    std::string ShadowWallHex;
    std::string GoldTrimHex;
    std::string EaveTealHex;
    std::string JadeAccentHex;
};

struct LevelDefinition {
    int32_t Index = 0;
    std::string Id;
    bool IsTutorial = false;
    std::string ChapterNumber;
    std::string Title;
    std::string Subtitle;
    std::string PoemLine1;
    std::string PoemLine2;
    std::string BackdropResource;
    ArchTheme ArchitectureTheme = ArchTheme::HangingTemplePenglai;
    PaletteDef Palette;
    int32_t StartNodeId = 0;
    int32_t GoalNodeId = 0;
    int32_t RequiredAltarSealMask = 0;
    int32_t InitialToggleMask = 0;
    float CameraOrthoSize = 7.5f;
    // The shortest solution from the initial state in macro steps, as the exact solver found it (0: not
    // verified). The victory panel, the boards and the over-optimum nudge compare the player's moves to it;
    // the catalog and solver tests check it against the solver.
    int32_t VerifiedOptimalSteps = 0;
    std::vector<MechanismDef> Mechanisms;
    // List order is data: the walk graph and the occlusion audit visit nodes in this order.
    std::vector<NodeDef> Nodes;

    // Rebuilds both id indices in list order (a repeated id: the later record wins).
    void RebuildIndices() const;
    // Lookups build the indices on first use; nullptr when no record has the id.
    const NodeDef* GetNode(int32_t id) const;
    const MechanismDef* GetMechanism(int32_t id) const;

private:
    // Indices hold list positions, not pointers, so copying a definition stays safe.
    mutable std::optional<std::unordered_map<int32_t, size_t>> _nodeById;
    mutable std::optional<std::unordered_map<int32_t, size_t>> _mechById;
};

} // namespace Qiluan::Core
