// Chapter 2: a folding eave bridge that turns about X, a cloud ladder and a hidden pavilion.
#include "CatalogBuilders.h"
#include "TangLevelCatalog.h"

#include <utility>

namespace Qiluan::Core {

using namespace CatalogBuild;

LevelDefinition TangLevelCatalog::BuildLevel2_TwinArmillary() {
    using enum NodeKind;
    using enum TileVisualStyle;

    LevelDefinition level;
    level.Id = "L2_TwinArmillary";
    level.IsTutorial = false;
    level.VerifiedOptimalSteps = 28;
    level.ChapterNumber = "第二回";
    level.Title = "璇玑双阙";
    level.Subtitle = "折檐翻云 · 九重天梯";
    level.PoemLine1 = "璇玑移星斗";
    level.PoemLine2 = "步虚上九重";
    level.BackdropResource = "Backdrops/BG_L2_StarDragon";
    level.ArchitectureTheme = ArchTheme::YingxianStarBronze;

    level.Palette = Palette("Yingxian_LapisBronze", "#152544", "#493860", "#E69568", "#7A5B64", "#FFE2A0",
                            "#ECE7DA", "#3E4A68", "#242944", "#F0C362", "#26727A", "#52E8BF");

    level.StartNodeId = 0;
    level.GoalNodeId = 55;
    level.RequiredAltarSealMask = 3;
    level.InitialToggleMask = 0;
    level.CameraOrthoSize = 8.4f;

    MechanismDef m0 = Mechanism(0, "折檐桥", MechanismKind::Rotate, AxisKind::X, {0, 0, 0}, 4, 1, yes, no,
                                yes, {0, 0, -2}, 0, 1, 0);
    MechanismDef m1 = Mechanism(1, "星枢轮", MechanismKind::Rotate, AxisKind::Y, {9, -4, 4}, 4, 2, yes, yes,
                                yes, {0, -1, 0}, 1, 0, 0);
    MechanismDef m2 = Mechanism(2, "九重云梯", MechanismKind::Slide, AxisKind::Y, {-2, 0, 2}, 3, 0, yes, yes,
                                no, {-1, 0, 0}, 0, 0, 0);
    MechanismDef m3 = Mechanism(3, "天枢隐阁", MechanismKind::Rotate, AxisKind::Y, {4, -2, 9}, 4, 0, no, yes,
                                yes, {0, 0, 0}, 0, 0, 0);
    m0.Couplings.push_back(YinYangCoupling(1, 1, false));
    level.Mechanisms.push_back(std::move(m0));
    m1.Couplings.push_back(YinYangCoupling(0, 2, true));
    m1.Couplings.push_back(YinYangCoupling(3, -1, true));
    level.Mechanisms.push_back(std::move(m1));
    m2.Interlocks.push_back(Interlock(0, 1, 0));
    m2.Interlocks.push_back(Interlock(1, 2, 0));
    m2.Interlocks.push_back(Interlock(1, 2, 3));
    level.Mechanisms.push_back(std::move(m2));
    m3.Interlocks.push_back(Interlock(0, 2, 0));
    m3.Interlocks.push_back(Interlock(0, 2, 1));
    m3.Interlocks.push_back(Interlock(0, 2, 3));
    level.Mechanisms.push_back(std::move(m3));

    // clang-format off
    level.Nodes = {
        //   Id  M    LocalPos       Kind        Style          P  R    L    Seal Pulse Portal
        Node( 0, -1,  -2,   0,  -1, Start,      Marble,        4, no,  yes, -1, 1, -1),
        Node( 1, -1,  -2,   0,   0, Walkable,   Marble,        3, no,  no,  -1, 1, -1),
        Node( 2, -1,  -2,   0,   1, Walkable,   Marble,        3, no,  no,  -1, 1, -1),
        Node( 3, -1,  -1,   0,   0, Walkable,   Marble,        3, no,  no,  -1, 1, -1),
        Node( 4, -1,   2,   0,   0, Walkable,   Marble,        3, no,  no,  -1, 1, -1),
        Node( 5, -1,  -1,   1,   2, Walkable,   JadeBridge,    4, no,  no,  -1, 1, -1),
        Node( 6, -1,   0,   1,   2, Walkable,   JadeBridge,    4, no,  no,  -1, 1, -1),
        Node( 7, -1,   0,   1,   1, Walkable,   JadeBridge,    4, no,  no,  -1, 1, -1),
        Node( 8, -1,   2,   1,   1, ToggleSeal, SealDais,      4, no,  yes,  0, 1, -1),
        Node(10,  0,   0,   0,   0, Walkable,   PavilionEave,  0, no,  no,  -1, 1, -1),
        Node(11,  0,   1,   0,   0, Walkable,   PavilionEave,  0, no,  no,  -1, 1, -1),
        Node(12,  0,   0,  -1,   0, Walkable,   JadeBridge,    0, no,  no,  -1, 1, -1),
        Node(13,  0,   1,  -1,   0, Walkable,   JadeBridge,    0, no,  no,  -1, 1, -1),
        Node(14,  0,   2,  -1,   0, Walkable,   JadeBridge,    0, no,  no,  -1, 1, -1),
        Node(15,  2,   0,   0,   0, Walkable,   JadeBridge,    5, no,  no,  -1, 1, -1),
        Node(20, -1,   7,  -4,   4, Walkable,   Marble,        4, no,  no,  -1, 1, -1),
        Node(21,  1,   0,   0,   0, Walkable,   PavilionEave,  6, no,  no,  -1, 1, -1),
        Node(22,  1,  -1,   0,   0, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(23, -1,  11,  -4,   4, AltarSeal,  SealDais,      5, no,  yes,  0, 1, -1),
        Node(24, -1,   9,  -4,   6, PulseSeal,  SealDais,      5, no,  yes,  3, 2, -1),
        Node(25, -1,   9,  -4,   2, ToggleSeal, SealDais,      5, no,  yes,  0, 1, -1),
        Node(30, -1,   2,  -2,   7, Walkable,   Marble,        6, no,  no,  -1, 1, -1),
        Node(31, -1,   2,  -2,   8, Walkable,   Marble,        6, no,  no,  -1, 1, -1),
        Node(32, -1,   2,  -2,   9, Walkable,   Marble,        6, no,  no,  -1, 1, -1),
        Node(33,  3,   0,   0,   0, Walkable,   PavilionEave,  7, no,  no,  -1, 1, -1),
        Node(34,  3,  -1,   0,   0, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(35, -1,   4,  -2,  11, AltarSeal,  SealDais,      6, no,  yes,  1, 1, -1),
        Node(36, -1,   6,  -2,   9, Walkable,   Marble,        6, no,  no,  -1, 1, -1),
        Node(37, -1,   4,  -2,   7, ToggleSeal, SealDais,      6, no,  yes,  0, 1, -1),
        Node(50, -1,  11,  -6,  13, Walkable,   Marble,        8, no,  no,  -1, 1, -1),
        Node(51, -1,  12,  -6,  13, Walkable,   Marble,        8, no,  no,  -1, 1, -1),
        Node(55, -1,  13,  -6,  13, Goal,       LotusAltar,    9, yes, yes, -1, 1, -1),
        Node(60, -1,  -3,  -1,  -2, Decorative, GoldRoof,      5, yes, no,  -1, 1, -1),
        Node(61, -1,  15,  -6,  15, Decorative, GoldRoof,     10, yes, no,  -1, 1, -1),
    };
    // clang-format on

    // Tiles that differ from the defaults of Node.
    SetNormal(level, 12, Int3::Down);
    SetNormal(level, 13, Int3::Down);
    SetNormal(level, 14, Int3::Down);
    return level;
}

} // namespace Qiluan::Core
