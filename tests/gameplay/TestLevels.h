// Small hand-made chapters for focused controller tests.
#pragma once

#include "core/LevelDefinition.h"
#include "core/TangLevelCatalog.h"

#include <string>
#include <utility>
#include <vector>

namespace Qiluan::Gameplay::Testing {

inline Core::NodeDef MakeNode(int id, Core::Int3 pos, Core::NodeKind kind = Core::NodeKind::Walkable,
                              int mech = -1) {
    Core::NodeDef n;
    n.Id = id;
    n.LocalPos = pos;
    n.Kind = kind;
    n.MechanismId = mech;
    return n;
}

inline Core::MechanismDef MakeMechanism(int id, std::string name, Core::MechanismKind kind,
                                        Core::AxisKind axis, Core::Int3 pivot, int states, bool wrapAround) {
    Core::MechanismDef m;
    m.Id = id;
    m.Name = std::move(name);
    m.Kind = kind;
    m.Axis = axis;
    m.Pivot = pivot;
    m.StateCount = states;
    m.WrapAround = wrapAround;
    return m;
}

// A row of tiles 0..3 along +x at y = 0 (0 is the start), a goal 9 at the row's end, a four-state wrap-around
// wheel 0 (about y, pivot far to the side, carrying tile 20) and a non-wrapping three-state slider 1
// (carrying tile 30) whose travel pushes the wheel through a coupling.
inline Core::LevelDefinition MakeWorkshopLevel() {
    using Core::Int3;
    using Core::NodeKind;
    Core::LevelDefinition level;
    level.Id = "T_Workshop";
    level.StartNodeId = 0;
    level.GoalNodeId = 9;
    level.CameraOrthoSize = 6.0f;

    Core::MechanismDef wheel =
        MakeMechanism(0, "试轮", Core::MechanismKind::Rotate, Core::AxisKind::Y, {0, 0, 6}, 4, true);
    wheel.HandleLocalOffset = {0, -1, 0};
    level.Mechanisms.push_back(wheel);

    Core::MechanismDef slider =
        MakeMechanism(1, "试桥", Core::MechanismKind::Slide, Core::AxisKind::X, {6, 0, 0}, 3, false);
    slider.HandleLocalOffset = {0, 1, -1};
    slider.Couplings.push_back({0, 1, -1, true});
    level.Mechanisms.push_back(slider);

    level.Nodes = {MakeNode(0, {0, 0, 0}, NodeKind::Start),
                   MakeNode(1, {1, 0, 0}),
                   MakeNode(2, {2, 0, 0}),
                   MakeNode(3, {3, 0, 0}),
                   MakeNode(9, {4, 0, 0}, NodeKind::Goal),
                   MakeNode(20, {2, 0, 0}, NodeKind::Walkable, 0),
                   MakeNode(30, {0, -3, 1}, NodeKind::Walkable, 1)};
    level.RebuildIndices();
    return level;
}

// The six chapters with chapter `index` replaced by `level`: the chapter list a test hands the controller.
inline std::vector<Core::LevelDefinition> CatalogWith(int index, Core::LevelDefinition level) {
    std::vector<Core::LevelDefinition> levels = Core::TangLevelCatalog::CreateAllLevels();
    level.Index = index;
    levels.at(static_cast<size_t>(index)) = std::move(level);
    return levels;
}

} // namespace Qiluan::Gameplay::Testing
