// The codex's texts about a chapter that never give its solution away: where its architecture comes from and
// which special elements it holds.
#pragma once

#include "core/LevelDefinition.h"

#include <string>

namespace Qiluan::UI {

// The architectural inspiration of a theme; the imperial palace's for any unknown value.
std::string GetArchHeritageLore(Core::ArchTheme theme);
// "本卷特色要素：…。" with the chapter's special elements in a fixed order, each once; the sentence about
// plain wheels and bridges when it has none.
std::string DescribeChapterElementsNoSpoiler(const Core::LevelDefinition& level);

} // namespace Qiluan::UI
