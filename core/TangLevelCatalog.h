// The six chapters of the game, built in code once at start-up.
// The list position of a chapter is its number everywhere else (saves, boards, optimal step table).
#pragma once

#include "LevelDefinition.h"

#include <vector>

namespace Qiluan::Core {

struct TangLevelCatalog {
    // All chapters in play order, each with Index = list position and its lookup indices built.
    static std::vector<LevelDefinition> CreateAllLevels();

    static LevelDefinition BuildLevel0_TutorialPenglai();
    static LevelDefinition BuildLevel1_VermilionEaves();
    static LevelDefinition BuildLevel2_TwinArmillary();
    static LevelDefinition BuildLevel3_PhantomCorridor();
    static LevelDefinition BuildLevel4_InvertedHeaven();
    static LevelDefinition BuildLevel5_TaijiPalace();
};

} // namespace Qiluan::Core
