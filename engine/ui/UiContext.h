// Shared resources of every canvas: the font library with its glyph atlas.
#pragma once

#include "engine/ui/Font.h"

namespace Qiluan::Engine::UI {

struct UiContext {
    FontLibrary fonts;
};

} // namespace Qiluan::Engine::UI
