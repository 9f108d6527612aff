// Chapter 4: a hall that turns about Z so walls become floors, with interlocked tenon slides.
#include "CatalogBuilders.h"
#include "TangLevelCatalog.h"

#include <utility>

namespace Qiluan::Core {

using namespace CatalogBuild;

LevelDefinition TangLevelCatalog::BuildLevel4_InvertedHeaven() {
    using enum NodeKind;
    using enum TileVisualStyle;

    LevelDefinition level;
    level.Id = "L4_InvertedHeaven";
    level.IsTutorial = false;
    level.VerifiedOptimalSteps = 26;
    level.ChapterNumber = "第四回";
    level.Title = "乾坤倒影";
    level.Subtitle = "四面翻天 · 榫卯互锁";
    level.PoemLine1 = "乾坤翻覆处";
    level.PoemLine2 = "履壁如平川";
    level.BackdropResource = "Backdrops/BG_L4_MoonGuanghan";
    level.ArchitectureTheme = ArchTheme::GuanghanWhiteJade;

    level.Palette = Palette("Guanghan_WhiteJadeMoon", "#101B32", "#234658", "#80B9AC", "#689B96", "#FAF1CB",
                            "#F4F8F4", "#B4CFC8", "#345664", "#F2CC6E", "#296F72", "#64F7D0");

    level.StartNodeId = 0;
    level.GoalNodeId = 75;
    level.RequiredAltarSealMask = 7;
    level.InitialToggleMask = 0;
    level.CameraOrthoSize = 8.6f;

    MechanismDef m0 = Mechanism(0, "翻天阁", MechanismKind::Rotate, AxisKind::Z, {0, 1, 0}, 4, 0, yes, no,
                                yes, {0, 0, -2}, 0, 1, 0);
    MechanismDef m1 = Mechanism(1, "青龙榫", MechanismKind::Slide, AxisKind::Z, {-1, 2, -1}, 3, 0, yes, yes,
                                no, {-1, 0, 0}, 0, 0, 0);
    MechanismDef m2 = Mechanism(2, "白虎榫", MechanismKind::Slide, AxisKind::Z, {1, 2, -1}, 3, 2, yes, yes,
                                no, {1, 0, 0}, 0, 1, 0);
    MechanismDef m3 = Mechanism(3, "太阴轮", MechanismKind::Rotate, AxisKind::Y, {9, -2, 4}, 4, 2, yes, yes,
                                yes, {0, -1, 0}, 1, 0, 0);
    MechanismDef m4 = Mechanism(4, "天门隐桥", MechanismKind::Slide, AxisKind::Z, {13, -6, 12}, 3, 2, no, yes,
                                yes, {0, 0, 0}, 0, 0, 0);
    m0.Couplings.push_back(YinYangCoupling(3, 1, false));
    m0.Couplings.push_back(YinYangCoupling(4, 1, false));
    m0.Interlocks.push_back(Interlock(1, 2, 2));
    level.Mechanisms.push_back(std::move(m0));
    m1.Couplings.push_back(YinYangCoupling(3, -1, true));
    m1.Interlocks.push_back(Interlock(2, 1, 1));
    level.Mechanisms.push_back(std::move(m1));
    m2.Interlocks.push_back(Interlock(1, 1, 1));
    m2.Interlocks.push_back(Interlock(0, 0, 0));
    level.Mechanisms.push_back(std::move(m2));
    m3.Couplings.push_back(YinYangCoupling(0, 2, true));
    m3.Couplings.push_back(YinYangCoupling(4, -1, true));
    level.Mechanisms.push_back(std::move(m3));
    m4.Interlocks.push_back(Interlock(1, 1, 0));
    m4.Interlocks.push_back(Interlock(1, 1, 1));
    level.Mechanisms.push_back(std::move(m4));

    // clang-format off
    level.Nodes = {
        //   Id  M    LocalPos       Kind        Style          P  R    L    Seal Pulse Portal
        Node( 0, -1,  -4,   1,  -1, Start,      Marble,        4, no,  yes, -1, 1, -1),
        Node( 1, -1,  -3,   2,  -1, Stair,      StairMarble,   4, no,  no,  -1, 1, -1),
        Node( 2, -1,  -2,   2,  -1, Walkable,   Marble,        4, no,  no,  -1, 1, -1),
        Node(10,  0,   0,   1,   0, Walkable,   PavilionEave,  0, no,  no,  -1, 1, -1),
        Node(11,  0,   0,   1,   1, Walkable,   Marble,        0, no,  no,  -1, 1, -1),
        Node(12,  0,   1,   0,   0, Walkable,   JadeBridge,    0, no,  no,  -1, 1, -1),
        Node(13,  0,   1,   0,  -1, Walkable,   JadeBridge,    0, no,  no,  -1, 1, -1),
        Node(14,  0,   0,  -1,   0, Walkable,   PavilionEave,  0, no,  no,  -1, 1, -1),
        Node(15,  0,   0,  -1,   1, Walkable,   Marble,        0, no,  no,  -1, 1, -1),
        Node(16,  0,   0,  -1,   2, Walkable,   JadeBridge,    0, no,  no,  -1, 1, -1),
        Node(17,  0,  -1,   0,   0, Walkable,   Marble,        0, no,  no,  -1, 1, -1),
        Node(18,  0,  -1,   0,  -1, Walkable,   Marble,        0, no,  no,  -1, 1, -1),
        Node(19,  0,  -1,   0,  -2, Walkable,   JadeBridge,    0, no,  no,  -1, 1, -1),
        Node(25, -1,   0,   2,  -3, AltarSeal,  SealDais,      5, no,  yes,  0, 1, -1),
        Node(30,  1,   0,   0,   0, Walkable,   JadeBridge,    4, no,  no,  -1, 1, -1),
        Node(31,  2,   0,   0,   0, Walkable,   JadeBridge,    4, no,  no,  -1, 1, -1),
        Node(32, -1,   2,   2,   0, Walkable,   Marble,        4, no,  no,  -1, 1, -1),
        Node(33, -1,   2,   2,  -1, ToggleSeal, SealDais,      5, no,  yes,  0, 1, -1),
        Node(34, -1,  -2,   2,   1, PulseSeal,  SealDais,      5, no,  yes,  4, 1, -1),
        Node(40, -1,   4,  -2,   7, Walkable,   Marble,        6, no,  no,  -1, 1, -1),
        Node(41, -1,   4,  -2,   8, Walkable,   Marble,        6, no,  no,  -1, 1, -1),
        Node(42, -1,   4,  -2,   9, AltarSeal,  SealDais,      6, no,  yes,  1, 1, -1),
        Node(43, -1,   3,  -2,   8, ToggleSeal, SealDais,      6, no,  yes,  0, 1, -1),
        Node(50, -1,   7,  -2,   4, Walkable,   Marble,        6, no,  no,  -1, 1, -1),
        Node(51,  3,   0,   0,   0, Walkable,   PavilionEave,  7, no,  no,  -1, 1, -1),
        Node(52,  3,  -1,   0,   0, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(53, -1,   9,  -2,   6, Walkable,   Marble,        6, no,  no,  -1, 1, -1),
        Node(54, -1,   9,  -2,   2, ToggleSeal, SealDais,      6, no,  yes,  0, 1, -1),
        Node(55, -1,  11,  -2,   4, AltarSeal,  SealDais,      6, no,  yes,  2, 1, -1),
        Node(60, -1,  13,  -6,  11, Walkable,   Marble,        8, no,  no,  -1, 1, -1),
        Node(61,  4,   0,   0,   0, Walkable,   JadeBridge,    8, no,  no,  -1, 1, -1),
        Node(74, -1,  14,  -6,  13, Walkable,   Marble,        8, no,  no,  -1, 1, -1),
        Node(75, -1,  15,  -6,  13, Goal,       LotusAltar,    9, yes, yes, -1, 1, -1),
        Node(80, -1,  -4,   1,   2, Decorative, GoldRoof,      5, yes, no,  -1, 1, -1),
        Node(81, -1,  15,  -6,  15, Decorative, GoldRoof,     10, yes, no,  -1, 1, -1),
    };
    // clang-format on

    // Tiles that differ from the defaults of Node.
    SetStairDir(level, 1, Int3::Right);
    SetNormal(level, 12, Int3::Right);
    SetNormal(level, 13, Int3::Right);
    SetNormal(level, 14, Int3::Down);
    SetNormal(level, 15, Int3::Down);
    SetNormal(level, 16, Int3::Down);
    SetNormal(level, 17, Int3::Left);
    SetNormal(level, 18, Int3::Left);
    SetNormal(level, 19, Int3::Left);
    return level;
}

} // namespace Qiluan::Core
