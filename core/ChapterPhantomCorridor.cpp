// Chapter 3: moon-gate portals carried by sliding corridors and wheels.
#include "CatalogBuilders.h"
#include "TangLevelCatalog.h"

#include <utility>

namespace Qiluan::Core {

using namespace CatalogBuild;

LevelDefinition TangLevelCatalog::BuildLevel3_PhantomCorridor() {
    using enum NodeKind;
    using enum TileVisualStyle;

    LevelDefinition level;
    level.Id = "L3_PhantomCorridor";
    level.IsTutorial = false;
    level.VerifiedOptimalSteps = 29;
    level.ChapterNumber = "第三回";
    level.Title = "浮廊幻步";
    level.Subtitle = "朱门移影 · 跨界渡虚";
    level.PoemLine1 = "朱门隐云雾";
    level.PoemLine2 = "咫尺万里遥";
    level.BackdropResource = "Backdrops/BG_L3_DunhuangFeitian";
    level.ArchitectureTheme = ArchTheme::DunhuangLotusArch;

    level.Palette = Palette("Dunhuang_PearlCoralJade", "#1B1E42", "#683A66", "#E28E8C", "#B87A86", "#FFE8CE",
                            "#FAF3EA", "#D7B8A8", "#543B5C", "#F2C968", "#2A7D74", "#5AECC8");

    level.StartNodeId = 0;
    level.GoalNodeId = 65;
    level.RequiredAltarSealMask = 3;
    level.InitialToggleMask = 0;
    level.CameraOrthoSize = 8.4f;

    MechanismDef m0 = Mechanism(0, "云舟廊", MechanismKind::Slide, AxisKind::X, {0, 0, 0}, 3, 1, yes, no, no,
                                {0, -1, -1}, 0, 1, 0);
    MechanismDef m1 = Mechanism(1, "悬亭轮", MechanismKind::Rotate, AxisKind::Y, {9, -4, 4}, 4, 1, yes, yes,
                                yes, {0, -1, 0}, 1, 0, 0);
    MechanismDef m2 = Mechanism(2, "暗廊桥", MechanismKind::Slide, AxisKind::Z, {4, -4, 8}, 3, 0, no, yes,
                                yes, {0, 0, 0}, 0, 0, 0);
    MechanismDef m3 = Mechanism(3, "玉阙轮", MechanismKind::Rotate, AxisKind::Y, {13, -8, 13}, 4, 3, yes, yes,
                                yes, {0, -1, 0}, 0, 1, 1);
    m0.Couplings.push_back(YinYangCoupling(1, 1, false));
    m0.Couplings.push_back(YinYangCoupling(2, 1, false));
    level.Mechanisms.push_back(std::move(m0));
    m1.Couplings.push_back(YinYangCoupling(2, 1, true));
    m1.Couplings.push_back(YinYangCoupling(3, -1, true));
    level.Mechanisms.push_back(std::move(m1));
    level.Mechanisms.push_back(std::move(m2));
    m3.Couplings.push_back(YinYangCoupling(2, 1, false));
    m3.Couplings.push_back(YinYangCoupling(1, 2, false));
    m3.Interlocks.push_back(Interlock(0, 2, 0));
    m3.Interlocks.push_back(Interlock(0, 2, 1));
    m3.Interlocks.push_back(Interlock(1, 2, 0));
    m3.Interlocks.push_back(Interlock(1, 2, 1));
    m3.Interlocks.push_back(Interlock(1, 2, 2));
    level.Mechanisms.push_back(std::move(m3));

    // clang-format off
    level.Nodes = {
        //   Id  M    LocalPos       Kind        Style          P  R    L    Seal Pulse Portal
        Node( 0, -1,  -2,   0,   0, Start,      Marble,        4, no,  yes, -1, 1, -1),
        Node( 1, -1,  -1,   0,   0, Walkable,   Marble,        3, no,  no,  -1, 1, -1),
        Node(10,  0,   0,   0,   0, Walkable,   JadeBridge,    3, no,  no,  -1, 1, -1),
        Node(11,  0,   0,   0,  -1, Portal,     MoonGate,      3, no,  yes, -1, 1, 21),
        Node(15, -1,   7,  -4,   4, Walkable,   Marble,        4, no,  no,  -1, 1, -1),
        Node(20,  1,   0,   0,   0, Walkable,   PavilionEave,  6, no,  no,  -1, 1, -1),
        Node(21,  1,   0,   0,  -1, Portal,     MoonGate,      3, no,  yes, -1, 1, 11),
        Node(22,  1,  -1,   0,   0, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(25, -1,   9,  -4,   2, ToggleSeal, SealDais,      5, no,  yes,  0, 1, -1),
        Node(26, -1,   9,  -4,   6, Portal,     MoonGate,      5, no,  yes, -1, 1, 30),
        Node(27, -1,  11,  -4,   4, AltarSeal,  SealDais,      5, no,  yes,  0, 1, -1),
        Node(30,  2,   0,   0,   0, Portal,     MoonGate,      5, no,  yes, -1, 1, 26),
        Node(32, -1,   3,  -4,   8, PulseSeal,  SealDais,      5, no,  yes,  3, 2, -1),
        Node(33, -1,   3,  -4,   9, AltarSeal,  SealDais,      5, no,  yes,  1, 1, -1),
        Node(34, -1,   5,  -4,   9, Walkable,   Marble,        4, no,  no,  -1, 1, -1),
        Node(35, -1,   6,  -4,   9, Walkable,   Marble,        4, no,  no,  -1, 1, -1),
        Node(36, -1,   4,  -4,  11, ToggleSeal, SealDais,      5, no,  yes,  0, 1, -1),
        Node(50, -1,  11,  -8,  13, Walkable,   Marble,        7, no,  no,  -1, 1, -1),
        Node(51,  3,   0,   0,   0, Walkable,   PavilionEave,  8, no,  no,  -1, 1, -1),
        Node(52,  3,  -1,   0,   0, Walkable,   JadeBridge,    2, no,  no,  -1, 1, -1),
        Node(65, -1,  15,  -8,  13, Goal,       LotusAltar,    9, yes, yes, -1, 1, -1),
        Node(70, -1,  -3,  -1,  -2, Decorative, GoldRoof,      5, yes, no,  -1, 1, -1),
        Node(71, -1,  15,  -8,  15, Decorative, GoldRoof,     10, yes, no,  -1, 1, -1),
    };
    // clang-format on
    return level;
}

} // namespace Qiluan::Core
