// Shared resources of every canvas: the font library with its glyph atlas.
#pragma once

#include "engine/ui/Font.h"

namespace Qiluan::Engine::UI {

struct UiContext {
    FontLibrary Fonts;
    // Glyph atlas pages kept before the overlay forgets all glyphs between two frames (1024² RGBA each).
    int MaxGlyphAtlasPages = 4;
};

} // namespace Qiluan::Engine::UI
