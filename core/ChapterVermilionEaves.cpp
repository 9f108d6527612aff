// Chapter 1: three wheels around the yin-yang switch and a hidden pavilion turned by a pulse seal.
#include "CatalogBuilders.h"
#include "TangLevelCatalog.h"

#include <utility>

namespace Qiluan::Core {

using namespace CatalogBuild;

LevelDefinition TangLevelCatalog::BuildLevel1_VermilionEaves() {
    using enum NodeKind;
    using enum TileVisualStyle;

    LevelDefinition level;
    level.Id = "L1_VermilionEaves";
    level.IsTutorial = false;
    level.VerifiedOptimalSteps = 27;
    level.ChapterNumber = "第一回";
    level.Title = "丹阙折檐";
    level.Subtitle = "阴阳离合 · 双重幻桥";
    level.PoemLine1 = "飞檐接云汉";
    level.PoemLine2 = "一转隔蓬莱";
    level.BackdropResource = "Backdrops/BG_L1_Penglai";
    level.ArchitectureTheme = ArchTheme::HangingTemplePenglai;

    level.Palette = Palette("Dunhuang172_Sunset", "#1B2142", "#5A385E", "#EDAB7C", "#C97D67", "#FFF0C4",
                            "#F7F1E5", "#B6483C", "#3E2A48", "#EBBE5E", "#246B62", "#4BE3B4");

    level.StartNodeId = 0;
    level.GoalNodeId = 45;
    level.RequiredAltarSealMask = 3;
    level.InitialToggleMask = 0;
    level.CameraOrthoSize = 7.8f;

    MechanismDef m0 = Mechanism(0, "南阙轮", MechanismKind::Rotate, AxisKind::Y, {0, 0, 0}, 4, 2, yes, yes,
                                yes, {0, -1, 0}, 0, 1, 0);
    MechanismDef m1 = Mechanism(1, "东阙轮", MechanismKind::Rotate, AxisKind::Y, {9, -4, 4}, 4, 3, yes, yes,
                                yes, {0, -1, 0}, 1, 0, 0);
    MechanismDef m2 = Mechanism(2, "西阙轮", MechanismKind::Rotate, AxisKind::Y, {4, -4, 9}, 4, 2, yes, yes,
                                yes, {0, -1, 0}, 1, 0, 0);
    MechanismDef m3 = Mechanism(3, "蓬莱隐阁", MechanismKind::Rotate, AxisKind::Y, {13, -8, 13}, 4, 1, no,
                                yes, yes, {0, 0, 0}, 0, 0, 0);
    m0.Couplings.push_back(YinYangCoupling(1, 1, false));
    m0.Couplings.push_back(YinYangCoupling(2, -1, false));
    level.Mechanisms.push_back(std::move(m0));
    m1.Couplings.push_back(YinYangCoupling(0, 1, true));
    m1.Couplings.push_back(YinYangCoupling(3, 1, true));
    level.Mechanisms.push_back(std::move(m1));
    m2.Couplings.push_back(YinYangCoupling(1, 2, true));
    m2.Couplings.push_back(YinYangCoupling(0, -1, true));
    level.Mechanisms.push_back(std::move(m2));
    m3.Interlocks.push_back(Interlock(0, 2, 1));
    m3.Interlocks.push_back(Interlock(0, 2, 2));
    m3.Interlocks.push_back(Interlock(0, 2, 3));
    level.Mechanisms.push_back(std::move(m3));

    // clang-format off
    level.Nodes = {
        //   Id  M    LocalPos       Kind        Style          P  R    L    Seal Pulse Portal
        Node( 0, -1,  -2,   0,   0, Start,      Marble,        4, no,  yes, -1, 1, -1),
        Node( 1, -1,   0,   0,   2, Walkable,   Marble,        3, no,  no,  -1, 1, -1),
        Node( 2, -1,   2,   0,   0, Walkable,   Marble,        3, no,  no,  -1, 1, -1),
        Node( 3, -1,   0,   0,  -2, ToggleSeal, SealDais,      4, no,  yes,  0, 1, -1),
        Node(10,  0,   0,   0,   0, Walkable,   PavilionEave,  5, no,  no,  -1, 1, -1),
        Node(11,  0,  -1,   0,   0, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(15, -1,   7,  -4,   4, Walkable,   Marble,        4, no,  no,  -1, 1, -1),
        Node(16, -1,   9,  -4,   6, Walkable,   Marble,        4, no,  no,  -1, 1, -1),
        Node(17, -1,  11,  -4,   4, AltarSeal,  SealDais,      5, no,  yes,  0, 1, -1),
        Node(18, -1,   9,  -4,   2, ToggleSeal, SealDais,      5, no,  yes,  0, 1, -1),
        Node(20,  1,   0,   0,   0, Walkable,   PavilionEave,  6, no,  no,  -1, 1, -1),
        Node(21,  1,  -1,   0,   0, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(25, -1,   4,  -4,   7, Walkable,   Marble,        4, no,  no,  -1, 1, -1),
        Node(26, -1,   2,  -4,   9, AltarSeal,  SealDais,      5, no,  yes,  1, 1, -1),
        Node(27, -1,   4,  -4,  11, PulseSeal,  SealDais,      5, no,  yes,  3, 2, -1),
        Node(28, -1,   6,  -4,   9, Walkable,   Marble,        4, no,  no,  -1, 1, -1),
        Node(30,  2,   0,   0,   0, Walkable,   PavilionEave,  6, no,  no,  -1, 1, -1),
        Node(31,  2,   0,   0,  -1, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(40, -1,  13,  -8,  11, Walkable,   Marble,        6, no,  no,  -1, 1, -1),
        Node(41, -1,  11,  -8,  13, Walkable,   Marble,        6, no,  no,  -1, 1, -1),
        Node(42,  3,   0,   0,   0, Walkable,   PavilionEave,  7, no,  no,  -1, 1, -1),
        Node(43,  3,  -1,   0,   0, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(44,  3,   0,   0,  -1, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(45, -1,  15,  -8,  13, Goal,       LotusAltar,    8, yes, yes, -1, 1, -1),
        Node(50, -1,  -3,  -1,  -2, Decorative, GoldRoof,      5, yes, no,  -1, 1, -1),
        Node(51, -1,  15,  -8,  15, Decorative, GoldRoof,      9, yes, no,  -1, 1, -1),
    };
    // clang-format on
    return level;
}

} // namespace Qiluan::Core
