// Chapter 0, the guided prologue: one locked wheel whose half turn opens the first optical bridge.
#include "CatalogBuilders.h"
#include "TangLevelCatalog.h"

namespace Qiluan::Core {

using namespace CatalogBuild;

LevelDefinition TangLevelCatalog::BuildLevel0_TutorialPenglai() {
    using enum NodeKind;
    using enum TileVisualStyle;

    LevelDefinition level;
    level.Id = "L0_TutorialPenglai";
    level.IsTutorial = true;
    level.VerifiedOptimalSteps = 4;
    level.ChapterNumber = "序回";
    level.Title = "初入蓬莱";
    level.Subtitle = "轻触引步 · 转轮成桥";
    level.PoemLine1 = "初登青玉阙";
    level.PoemLine2 = "一转见蓬莱";
    level.BackdropResource = "Backdrops/BG_L1_Penglai";
    level.ArchitectureTheme = ArchTheme::HangingTemplePenglai;

    level.Palette = Palette("Penglai_DawnTutorial", "#1E284C", "#623F66", "#F4B886", "#D28A72", "#FFF3CC",
                            "#FAF4E8", "#BF4D40", "#442E4E", "#F2C666", "#28766C", "#54ECC0");

    level.StartNodeId = 0;
    level.GoalNodeId = 23;
    level.RequiredAltarSealMask = 3;
    level.InitialToggleMask = 0;
    level.CameraOrthoSize = 6.2f;

    // The wheel stays locked until the first altar seal is lit.
    level.Mechanisms.push_back(Mechanism(0, "蓬莱初轮", MechanismKind::Rotate, AxisKind::Y, {1, 0, 0}, 4, 1,
                                         yes, yes, yes, {0, -1, 0}, 0, 0, 1));

    // clang-format off
    level.Nodes = {
        //   Id  M    LocalPos      Kind        Style         P  R    L    Seal Pulse Portal
        Node( 0, -1, -2,  0, -1, Start,      Marble,       4, no,  yes, -1, 1, -1),
        Node( 1, -1, -2,  0,  0, Walkable,   Marble,       4, no,  no,  -1, 1, -1),
        Node( 2, -1, -1,  0,  0, AltarSeal,  SealDais,     4, no,  yes,  0, 1, -1),
        Node(10,  0,  0,  0,  0, Walkable,   PavilionEave, 5, no,  no,  -1, 1, -1),
        Node(11,  0, -1,  0,  0, Walkable,   JadeBridge,   2, no,  no,  -1, 1, -1),
        Node(12,  0,  1,  0,  0, Walkable,   JadeBridge,   2, no,  no,  -1, 1, -1),
        Node(20, -1,  7, -4,  4, Walkable,   Marble,       6, no,  no,  -1, 1, -1),
        Node(21, -1,  7, -4,  5, AltarSeal,  SealDais,     6, no,  yes,  1, 1, -1),
        Node(22, -1,  7, -4,  6, Walkable,   Marble,       6, no,  no,  -1, 1, -1),
        Node(23, -1,  7, -4,  7, Goal,       LotusAltar,   7, yes, yes, -1, 1, -1),
        Node(30, -1, -4, -2, -2, Decorative, GoldRoof,     5, yes, no,  -1, 1, -1),
        Node(31, -1,  9, -4,  7, Decorative, GoldRoof,     8, yes, no,  -1, 1, -1),
    };
    // clang-format on
    return level;
}

} // namespace Qiluan::Core
