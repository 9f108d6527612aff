/*
 * Builds the complete mesh list of a level and checks it in two ways: every catalogue chapter must
 * give well-formed meshes small enough for 16-bit indices, and one hand-made level must give an
 * exact sequence of mesh names. The second test fixes order as well as content: mechanisms first,
 * then each node's tile and ornaments in level order, then the three protagonist meshes.
 */
#include "visuals/TangMeshFactoryLevelSet.h"

#include "core/TangLevelCatalog.h"

#include "MeshChecks.h"

#include <gtest/gtest.h>

using namespace Qiluan;

TEST(ChapterMeshes, EveryMeshOfEveryChapterIsWellFormedAndFitsSixteenBitIndices) {
    const std::vector<Core::LevelDefinition> levels = Core::TangLevelCatalog::CreateAllLevels();
    ASSERT_EQ(levels.size(), 6u);
    for (const Core::LevelDefinition& level : levels) {
        const std::vector<Engine::MeshData> meshes = Visuals::TangMeshFactoryLevelSet::BuildAll(level);
        // At least one tile per node plus the three protagonist meshes.
        EXPECT_GE(meshes.size(), level.Nodes.size() + 3) << level.Id;
        for (const Engine::MeshData& mesh : meshes) {
            EXPECT_FALSE(mesh.Name.empty()) << level.Id;
            // At most 65535 vertices, so the highest index is 65534 and still fits in sixteen
            // bits.
            EXPECT_LT(mesh.Positions.size(), 65536u) << level.Id << " " << mesh.Name;
            EXPECT_TRUE(MeshChecks::WellFormed(mesh)) << level.Id;
        }
    }
}

TEST(ChapterMeshes, OrnamentsFollowTheNodeKinds) {
    Core::LevelDefinition level;
    level.ArchitectureTheme = Core::ArchTheme::DunhuangLotusArch;
    Core::MechanismDef wheel;
    Core::MechanismDef slider;
    slider.Id = 1;
    slider.Kind = Core::MechanismKind::Slide;
    Core::MechanismDef hidden;
    hidden.Id = 2;
    // A mechanism the player cannot control gets no handle: three mechanisms yield only the ring
    // and the slider handle.
    hidden.PlayerControllable = false;
    level.Mechanisms = {wheel, slider, hidden};
    Core::NodeDef goal;
    goal.Kind = Core::NodeKind::Goal;
    // Goal and portal nodes drop these extras: the goal yields just its tile and the crown, and
    // the portal just its tile and the gate.
    goal.HasRoof = true;
    goal.HasLantern = true;
    Core::NodeDef portal;
    portal.Id = 1;
    portal.Kind = Core::NodeKind::Portal;
    portal.HasLantern = true;
    Core::NodeDef bridge;
    bridge.Id = 2;
    bridge.VisualStyle = Core::TileVisualStyle::JadeBridge;
    // Neither the bridge style nor a downward normal gets a substructure, even with a pillar depth
    // of 3; of the five nodes only the stair does.
    bridge.PillarDepth = 3;
    Core::NodeDef upsideDown;
    upsideDown.Id = 3;
    upsideDown.LocalNormal = Core::Int3::Down;
    upsideDown.PillarDepth = 3;
    Core::NodeDef stair;
    stair.Id = 4;
    stair.Kind = Core::NodeKind::Stair;
    stair.PillarDepth = 2;
    stair.HasRoof = true;
    stair.HasLantern = true;
    level.Nodes = {goal, portal, bridge, upsideDown, stair};

    std::vector<std::string> names;
    for (const Engine::MeshData& m : Visuals::TangMeshFactoryLevelSet::BuildAll(level)) {
        names.push_back(m.Name);
    }
    const std::vector<std::string> expected{"TangArmillaryRing",
                                            "JadeSliderHandle",
                                            "PalaceTile_Marble_DunhuangLotusArch",
                                            "GoldenLotusCrown",
                                            "PalaceTile_Marble_DunhuangLotusArch",
                                            "TangMoonGate",
                                            "PalaceTile_Bridge_DunhuangLotusArch",
                                            "PalaceTile_Marble_DunhuangLotusArch",
                                            "TangStair",
                                            "Substructure_DunhuangLotusArch_4",
                                            "TangPavilion_DunhuangLotusArch",
                                            "TangLantern",
                                            "TangProtagonist_YunShang",
                                            "YunShang_CelestialHalo",
                                            "YunShang_CelestialRibbons"};
    // Comparing whole lists catches a missing, extra or reordered mesh, not just an absent name.
    EXPECT_EQ(names, expected);
}
