#include "ui/HudGameModel.h"

#include "ui/TangHudCodexText.h"

#include <algorithm>

namespace Qiluan::UI {

bool LevelHasToggleSeal(const Core::LevelDefinition& level) {
    return std::any_of(level.Nodes.begin(), level.Nodes.end(),
                       [](const Core::NodeDef& n) { return n.Kind == Core::NodeKind::ToggleSeal; });
}

HudChapter HudChapterFromLevel(const Core::LevelDefinition& level) {
    HudChapter c;
    c.Index = level.Index;
    c.IsTutorial = level.IsTutorial;
    c.ChapterNumber = level.ChapterNumber;
    c.Title = level.Title;
    c.PoemLine1 = level.PoemLine1;
    c.PoemLine2 = level.PoemLine2;
    c.Palette = level.Palette;
    c.Theme = level.ArchitectureTheme;
    c.HasToggleSeal = LevelHasToggleSeal(level);
    c.RequiredAltarSealMask = level.RequiredAltarSealMask;
    c.MechanismCount = static_cast<int>(level.Mechanisms.size());
    c.ElementsNoSpoiler = DescribeChapterElementsNoSpoiler(level);
    return c;
}

} // namespace Qiluan::UI
