// Small constructors the chapter builders share, so each chapter reads like its design table.
// Internal to the catalog's translation units.
#pragma once

#include "LevelDefinition.h"

#include <string>
#include <utility>

namespace Qiluan::Core::CatalogBuild {

// Table spellings for the boolean columns of the chapter tables.
inline constexpr bool yes = true;
inline constexpr bool no = false;

// A tile with the constructor defaults and the columns every chapter table lists.
// Normal, stair direction, roof tier and pulse alternative stay at their defaults.
inline NodeDef Node(int32_t id, int32_t mechId, int32_t x, int32_t y, int32_t z, NodeKind kind,
                    TileVisualStyle style, int32_t pillarDepth, bool hasRoof, bool hasLantern,
                    int32_t sealIndex, int32_t pulseDelta, int32_t portalPair) {
    NodeDef node;
    node.Id = id;
    node.MechanismId = mechId;
    node.LocalPos = Int3{x, y, z};
    node.Kind = kind;
    node.VisualStyle = style;
    node.PillarDepth = pillarDepth;
    node.HasRoof = hasRoof;
    node.HasLantern = hasLantern;
    node.SealIndex = sealIndex;
    node.PulseDelta = pulseDelta;
    node.PortalPairNodeId = portalPair;
    node.LocalNormal = Int3::Up;
    return node;
}

// The cell k steps along the view ray from (vx, vy, vz): it touches that cell on screen.
inline Int3 Iso(int32_t vx, int32_t vy, int32_t vz, int32_t k) {
    return Int3{vx + k, vy - k, vz + k};
}

// Per-node fields that differ from the defaults of Node, set after the node list is built.
inline void SetNormal(LevelDefinition& level, int32_t nodeId, Int3 normal) {
    for (NodeDef& node : level.Nodes) {
        if (node.Id == nodeId) {
            node.LocalNormal = normal;
        }
    }
}

inline void SetStairDir(LevelDefinition& level, int32_t nodeId, Int3 stairDir) {
    for (NodeDef& node : level.Nodes) {
        if (node.Id == nodeId) {
            node.StairLocalDir = stairDir;
        }
    }
}

// While toggle bit `toggleBit` is on, the pulse seal moves `altTargetId` by `altDelta` instead.
inline void SetPulseAlternative(LevelDefinition& level, int32_t nodeId, int32_t toggleBit,
                                int32_t altTargetId, int32_t altDelta) {
    for (NodeDef& node : level.Nodes) {
        if (node.Id == nodeId) {
            node.PulseToggleBit = toggleBit;
            node.PulseAltTargetId = altTargetId;
            node.PulseAltDelta = altDelta;
        }
    }
}

// A mechanism in the column order of the mechanism tables; rules are appended afterwards.
inline MechanismDef Mechanism(int32_t id, std::string name, MechanismKind kind, AxisKind axis, Int3 pivot,
                              int32_t stateCount, int32_t initialState, bool playerControllable,
                              bool allowRide, bool wrapAround, Int3 handleLocalOffset,
                              int32_t requiredToggleMask, int32_t forbiddenToggleMask,
                              int32_t requiredAltarMask) {
    MechanismDef mech;
    mech.Id = id;
    mech.Name = std::move(name);
    mech.Kind = kind;
    mech.Axis = axis;
    mech.Pivot = pivot;
    mech.StateCount = stateCount;
    mech.InitialState = initialState;
    mech.StepDistance = 1;
    mech.PlayerControllable = playerControllable;
    mech.AllowRide = allowRide;
    mech.WrapAround = wrapAround;
    mech.HandleLocalOffset = handleLocalOffset;
    mech.RequiredToggleMask = requiredToggleMask;
    mech.ForbiddenToggleMask = forbiddenToggleMask;
    mech.RequiredAltarMask = requiredAltarMask;
    return mech;
}

// Every coupling of the main chapters hangs on the yin-yang switch, toggle bit 0.
inline CouplingRule YinYangCoupling(int32_t targetMechanismId, int32_t deltaPerForwardStep,
                                    bool activeToggleValue) {
    CouplingRule rule;
    rule.TargetMechanismId = targetMechanismId;
    rule.DeltaPerForwardStep = deltaPerForwardStep;
    rule.ActiveWhenToggleBit = 0;
    rule.ActiveToggleValue = activeToggleValue;
    return rule;
}

inline InterlockRule Interlock(int32_t otherMechanismId, int32_t forbiddenSelfState,
                               int32_t forbiddenOtherState) {
    InterlockRule rule;
    rule.OtherMechanismId = otherMechanismId;
    rule.ForbiddenSelfState = forbiddenSelfState;
    rule.ForbiddenOtherState = forbiddenOtherState;
    return rule;
}

inline PaletteDef Palette(std::string id, std::string skyTop, std::string skyMid, std::string skyHorizon,
                          std::string fog, std::string sun, std::string marbleTop, std::string vermilionWall,
                          std::string shadowWall, std::string goldTrim, std::string eaveTeal,
                          std::string jadeAccent) {
    PaletteDef palette;
    palette.Id = std::move(id);
    palette.SkyTopHex = std::move(skyTop);
    palette.SkyMidHex = std::move(skyMid);
    palette.SkyHorizonHex = std::move(skyHorizon);
    palette.FogHex = std::move(fog);
    palette.SunHex = std::move(sun);
    palette.MarbleTopHex = std::move(marbleTop);
    palette.VermilionWallHex = std::move(vermilionWall);
    palette.ShadowWallHex = std::move(shadowWall);
    palette.GoldTrimHex = std::move(goldTrim);
    palette.EaveTealHex = std::move(eaveTeal);
    palette.JadeAccentHex = std::move(jadeAccent);
    return palette;
}

} // namespace Qiluan::Core::CatalogBuild
