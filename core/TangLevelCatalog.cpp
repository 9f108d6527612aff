/*
 * Builds the chapter list by calling each chapter's builder in play order, then finishing every
 * entry in one pass.
 */
#include "TangLevelCatalog.h"

namespace Qiluan::Core {

std::vector<LevelDefinition> TangLevelCatalog::CreateAllLevels() {
    std::vector<LevelDefinition> levels;
    levels.reserve(6);
    levels.push_back(BuildLevel0_TutorialPenglai());
    levels.push_back(BuildLevel1_VermilionEaves());
    levels.push_back(BuildLevel2_TwinArmillary());
    levels.push_back(BuildLevel3_PhantomCorridor());
    levels.push_back(BuildLevel4_InvertedHeaven());
    levels.push_back(BuildLevel5_TaijiPalace());
    // Numbering comes from push order alone, so moving a line above renumbers chapters.
    for (size_t i = 0; i < levels.size(); ++i) {
        levels[i].Index = static_cast<int32_t>(i);
        levels[i].RebuildIndices();
    }
    return levels;
}

} // namespace Qiluan::Core
