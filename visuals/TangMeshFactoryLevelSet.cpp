/*
 * Walks a level definition and returns the meshes it calls for as one flat list. Handles come
 * first, then each node's tile followed by its extras, then the three protagonist meshes. Meshes
 * are built anew for each node and the list holds no link back to it, so the order follows the
 * definition alone.
 */
#include "visuals/TangMeshFactoryLevelSet.h"

#include "visuals/TangMeshFactory.h"
#include "visuals/TangMeshFactoryColors.h"

namespace Qiluan::Visuals {

using Core::NodeKind;

std::vector<Engine::MeshData> TangMeshFactoryLevelSet::BuildAll(const Core::LevelDefinition& level) {
    const Core::PaletteDef& pal = level.Palette;
    const Core::ArchTheme theme = level.ArchitectureTheme;
    std::vector<Engine::MeshData> meshes;

    for (const Core::MechanismDef& mech : level.Mechanisms) {
        if (!mech.PlayerControllable) {
            continue;
        }
        meshes.push_back(mech.Kind == Core::MechanismKind::Slide ? TangMeshFactory::BuildSliderHandle(pal)
                                                                 : TangMeshFactory::BuildWheelHandle(pal));
    }

    // Parsed ahead of the loop because these two colours don't vary by node.
    const Color sealGold = MeshColors::Parse(pal.GoldTrimHex, {1.0f, 0.92156863f, 0.015686275f, 1.0f});
    const Color sealJade = MeshColors::Parse(pal.JadeAccentHex, {0.0f, 1.0f, 1.0f, 1.0f});
    for (const Core::NodeDef& node : level.Nodes) {
        // Each node gets a base tile, and the tests below add to it. An upward-facing Portal that
        // isn't a JadeBridge, with pillar depth 2, a roof and a lantern flag, yields tile,
        // substructure, roof and moon gate; the lantern is left out.
        meshes.push_back(node.Kind == NodeKind::Stair
                             ? TangMeshFactory::BuildStairTile(node.StairLocalDir, pal)
                             : TangMeshFactory::BuildPalaceTile(node.VisualStyle, pal, theme));
        if (node.PillarDepth > 0 && node.LocalNormal == Core::Int3::Up &&
            node.VisualStyle != Core::TileVisualStyle::JadeBridge) {
            meshes.push_back(TangMeshFactory::BuildArchitecturalSubstructure(node, theme, pal));
        }
        // A goal carries its lotus crown instead of a roof, whatever HasRoof says.
        if (node.HasRoof && node.Kind != NodeKind::Goal) {
            meshes.push_back(TangMeshFactory::BuildTangPagodaRoof(pal, theme, node.RoofTier));
        }
        if (node.HasLantern && node.Kind != NodeKind::Goal && node.Kind != NodeKind::Portal) {
            meshes.push_back(TangMeshFactory::BuildLantern(pal));
        }
        switch (node.Kind) {
        case NodeKind::AltarSeal:
            meshes.push_back(TangMeshFactory::BuildSealSigil(sealGold, sealGold));
            break;
        case NodeKind::ToggleSeal:
        case NodeKind::PulseSeal:
            meshes.push_back(TangMeshFactory::BuildSealSigil(sealJade, sealGold));
            break;
        case NodeKind::Goal:
            meshes.push_back(TangMeshFactory::BuildLotusCrown(pal));
            break;
        case NodeKind::Portal:
            meshes.push_back(TangMeshFactory::BuildMoonGate(pal));
            break;
        default:
            break;
        }
    }

    meshes.push_back(TangMeshFactory::BuildProtagonistMesh());
    meshes.push_back(TangMeshFactory::BuildProtagonistHaloMesh());
    meshes.push_back(TangMeshFactory::BuildProtagonistRibbonsMesh());
    return meshes;
}

} // namespace Qiluan::Visuals
