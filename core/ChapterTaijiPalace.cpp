// Chapter 5: two yin-yang wheels, two bridges, a hidden pivot and a cloud ladder.
#include "CatalogBuilders.h"
#include "TangLevelCatalog.h"

#include <utility>

namespace Qiluan::Core {

using namespace CatalogBuild;

LevelDefinition TangLevelCatalog::BuildLevel5_TaijiPalace() {
    using enum NodeKind;
    using enum TileVisualStyle;

    LevelDefinition level;
    level.Id = "L5_TaijiPalace";
    level.IsTutorial = false;
    level.VerifiedOptimalSteps = 42;
    level.ChapterNumber = "第五回";
    level.Title = "太极天宫";
    level.Subtitle = "三才归元 · 九霄幻阙";
    level.PoemLine1 = "太极生两仪";
    level.PoemLine2 = "幻阙归鸿蒙";
    level.BackdropResource = "Backdrops/BG_L5_TaijiPhoenix";
    level.ArchitectureTheme = ArchTheme::DamingSumeruImperial;

    level.Palette = Palette("Daming_ImperialGoldCrimson", "#1D1B44", "#6F3658", "#F4C27D", "#D2906C",
                            "#FFF4C4", "#FCF6EA", "#B84036", "#42264B", "#FAD670", "#1E6674", "#5AF2C8");

    level.StartNodeId = 0;
    level.GoalNodeId = 85;
    level.RequiredAltarSealMask = 7;
    level.InitialToggleMask = 0;
    level.CameraOrthoSize = 9.0f;

    MechanismDef m0 = Mechanism(0, "阳仪轮", MechanismKind::Rotate, AxisKind::Y, {0, 0, 0}, 4, 2, yes, yes,
                                yes, {0, -1, 0}, 0, 1, 0);
    MechanismDef m1 = Mechanism(1, "阴仪轮", MechanismKind::Rotate, AxisKind::Y, {9, -4, 4}, 4, 3, yes, yes,
                                yes, {0, -1, 0}, 1, 0, 0);
    MechanismDef m2 = Mechanism(2, "青龙桥", MechanismKind::Slide, AxisKind::Z, {2, 0, -1}, 3, 0, yes, yes,
                                yes, {0, -1, -1}, 0, 1, 0);
    MechanismDef m3 = Mechanism(3, "白虎桥", MechanismKind::Slide, AxisKind::X, {3, -4, 9}, 3, 0, yes, no,
                                yes, {-1, -1, 0}, 1, 0, 0);
    MechanismDef m4 = Mechanism(4, "太极中枢", MechanismKind::Rotate, AxisKind::Y, {13, -8, 13}, 4, 3, no,
                                yes, yes, {0, 0, 0}, 0, 0, 0);
    MechanismDef m5 = Mechanism(5, "九霄云梯", MechanismKind::Slide, AxisKind::Y, {13, -8, 15}, 3, 0, yes,
                                yes, no, {-1, 0, 0}, 0, 1, 0);
    m0.Couplings.push_back(YinYangCoupling(1, -1, false));
    m0.Couplings.push_back(YinYangCoupling(2, 1, false));
    level.Mechanisms.push_back(std::move(m0));
    m1.Couplings.push_back(YinYangCoupling(3, 1, true));
    m1.Couplings.push_back(YinYangCoupling(0, 2, true));
    level.Mechanisms.push_back(std::move(m1));
    m2.Interlocks.push_back(Interlock(3, 2, 0));
    level.Mechanisms.push_back(std::move(m2));
    level.Mechanisms.push_back(std::move(m3));
    level.Mechanisms.push_back(std::move(m4));
    m5.Interlocks.push_back(Interlock(4, 1, 0));
    m5.Interlocks.push_back(Interlock(4, 1, 2));
    m5.Interlocks.push_back(Interlock(4, 1, 3));
    m5.Interlocks.push_back(Interlock(1, 2, 1));
    m5.Interlocks.push_back(Interlock(1, 2, 2));
    m5.Interlocks.push_back(Interlock(1, 2, 3));
    level.Mechanisms.push_back(std::move(m5));

    // clang-format off
    level.Nodes = {
        //   Id  M    LocalPos       Kind        Style          P  R    L    Seal Pulse Portal
        Node( 0, -1,  -2,   0,   0, Start,      Marble,        4, no,  yes, -1, 1, -1),
        Node( 1, -1,   0,   0,   2, Walkable,   Marble,        3, no,  no,  -1, 1, -1),
        Node( 2, -1,   0,   0,  -2, ToggleSeal, SealDais,      4, no,  yes,  0, 1, -1),
        Node(10,  0,   0,   0,   0, Walkable,   PavilionEave,  5, no,  no,  -1, 1, -1),
        Node(11,  0,  -1,   0,   0, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(20,  2,   0,   0,   0, Walkable,   JadeBridge,    4, no,  no,  -1, 1, -1),
        Node(21, -1,   2,   0,  -2, Portal,     MoonGate,      4, no,  yes, -1, 1, 41),
        Node(22, -1,   2,   0,   2, PulseSeal,  SealDais,      4, no,  yes,  4, 1, -1),
        Node(30, -1,   7,  -4,   4, Walkable,   Marble,        5, no,  no,  -1, 1, -1),
        Node(31,  1,   0,   0,   0, Walkable,   PavilionEave,  6, no,  no,  -1, 1, -1),
        Node(32,  1,  -1,   0,   0, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(33, -1,   9,  -4,   6, Walkable,   Marble,        5, no,  no,  -1, 1, -1),
        Node(34, -1,  11,  -4,   4, AltarSeal,  SealDais,      5, no,  yes,  0, 1, -1),
        Node(35, -1,   9,  -4,   2, ToggleSeal, SealDais,      5, no,  yes,  0, 1, -1),
        Node(40, -1,   4,  -4,   7, Walkable,   Marble,        5, no,  no,  -1, 1, -1),
        Node(46, -1,   3,  -4,   7, Walkable,   Marble,        5, no,  no,  -1, 1, -1),
        Node(47, -1,   3,  -4,   8, Walkable,   Marble,        5, no,  no,  -1, 1, -1),
        Node(41, -1,   4,  -4,   8, Portal,     MoonGate,      5, no,  yes, -1, 1, 21),
        Node(42,  3,   0,   0,   0, Walkable,   JadeBridge,    5, no,  no,  -1, 1, -1),
        Node(43, -1,   2,  -4,   9, AltarSeal,  SealDais,      5, no,  yes,  1, 1, -1),
        Node(44, -1,   6,  -4,   9, Walkable,   Marble,        5, no,  no,  -1, 1, -1),
        Node(45, -1,   4,  -4,  10, ToggleSeal, SealDais,      5, no,  yes,  0, 1, -1),
        Node(48, -1,   5,  -4,  10, Walkable,   Marble,        5, no,  no,  -1, 1, -1),
        Node(50, -1,  13,  -8,  11, Walkable,   Marble,        7, no,  no,  -1, 1, -1),
        Node(51, -1,  11,  -8,  13, Walkable,   Marble,        7, no,  no,  -1, 1, -1),
        Node(52,  4,   0,   0,   0, Walkable,   PavilionEave,  8, no,  no,  -1, 1, -1),
        Node(53,  4,  -1,   0,   0, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(54,  4,   0,   0,  -1, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(55, -1,  15,  -8,  13, AltarSeal,  SealDais,      8, no,  yes,  2, 1, -1),
        Node(60,  5,   0,   0,   0, Walkable,   JadeBridge,    8, no,  no,  -1, 1, -1),
        Node(84, -1,  14,  -6,  15, Walkable,   Marble,        9, no,  no,  -1, 1, -1),
        Node(85, -1,  15,  -6,  15, Goal,       LotusAltar,   10, yes, yes, -1, 1, -1),
        Node(90, -1,  -3,  -1,  -2, Decorative, GoldRoof,      5, yes, no,  -1, 1, -1),
        Node(91, -1,  15,  -6,  17, Decorative, GoldRoof,     11, yes, no,  -1, 1, -1),
    };
    // clang-format on

    // Tiles that differ from the defaults of Node.
    SetPulseAlternative(level, 22, 0, 3, 1);
    return level;
}

} // namespace Qiluan::Core
