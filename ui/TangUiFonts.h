// The one typeface of the interface: the first installed face of a preference list of Chinese fonts.
#pragma once

#include "engine/ui/Font.h"

#include <string>
#include <vector>

namespace Qiluan::UI {

// Most preferred first: Song and Kai faces of the devices, then the CJK families Linux ships, then generic.
const std::vector<std::string>& ChineseFontPreferences();

// The first family of the list that fontconfig has and whose face really is that family and draws Chinese;
// otherwise the system's default face for Chinese; with no fonts at all, a font that lays out but draws
// nothing (so the screens still build).
Engine::UI::FontPtr LoadChineseCalligraphyFont(Engine::UI::FontLibrary& fonts);

} // namespace Qiluan::UI
