// The eleven colours every screen is painted with, and how a chapter's palette turns into them.
#pragma once

#include "core/LevelDefinition.h"
#include "engine/ui/UiTypes.h"

namespace Qiluan::UI {

using Engine::Color;

struct UiThemeTokens {
    Color GlassFill{0.08f, 0.07f, 0.14f, 0.56f};
    Color ModalSurface{0.09f, 0.08f, 0.15f, 0.9f};
    Color RowSurface{0.14f, 0.12f, 0.21f, 0.78f};
    Color RowClearedSurface{0.11f, 0.2f, 0.21f, 0.84f};
    Color PrimaryAccent{0.96f, 0.83f, 0.5f, 1.0f};
    Color ActiveGlow{0.38f, 0.92f, 0.78f, 1.0f};
    Color ActionFill{0.75f, 0.26f, 0.22f, 0.96f};
    Color Hairline{0.96f, 0.83f, 0.5f, 0.36f};
    Color ScrimTint{0.06f, 0.05f, 0.11f, 1.0f};
    Color TextPrimary{0.98f, 0.95f, 0.89f, 1.0f};
    Color TextSecondary{0.86f, 0.82f, 0.74f, 0.76f};

    static UiThemeTokens Default() { return {}; }
    // Tokens of a chapter's palette; no level, or a level whose palette names no colour at all, gives
    // exactly the defaults. Malformed colours fall back one by one, so every token is always defined.
    static UiThemeTokens FromLevel(const Core::LevelDefinition* level);
    static UiThemeTokens FromPalette(const Core::PaletteDef& palette, Core::ArchTheme theme);

    bool operator==(const UiThemeTokens&) const = default;
};

// True when the palette names no colour (a level built without one).
bool PaletteIsEmpty(const Core::PaletteDef& palette);

inline Color WithAlpha(Color c, float alpha) {
    return {c.r, c.g, c.b, alpha};
}

} // namespace Qiluan::UI
