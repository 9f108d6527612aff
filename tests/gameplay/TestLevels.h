// Small hand-made chapters for focused controller tests.
#pragma once

#include "core/LevelDefinition.h"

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

    Core::MechanismDef wheel;
    wheel.Id = 0;
    wheel.Name = "试轮";
    wheel.Kind = Core::MechanismKind::Rotate;
    wheel.Axis = Core::AxisKind::Y;
    wheel.Pivot = {0, 0, 6};
    wheel.StateCount = 4;
    wheel.WrapAround = true;
    wheel.HandleLocalOffset = {0, -1, 0};
    level.Mechanisms.push_back(wheel);

    Core::MechanismDef slider;
    slider.Id = 1;
    slider.Name = "试桥";
    slider.Kind = Core::MechanismKind::Slide;
    slider.Axis = Core::AxisKind::X;
    slider.Pivot = {6, 0, 0};
    slider.StateCount = 3;
    slider.WrapAround = false;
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

} // namespace Qiluan::Gameplay::Testing
