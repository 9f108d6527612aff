#include "ui/UiThemeTokens.h"

#include "core/TangPaletteUtil.h"

#include <glm/common.hpp>
#include <glm/vec3.hpp>

namespace Qiluan::UI {

namespace {

Color ParseOr(const std::string& hex, Color fallback) {
    const Core::Rgba c =
        Core::TangPaletteUtil::ParseHex(hex, {fallback.r, fallback.g, fallback.b, fallback.a});
    return {c.r, c.g, c.b, c.a};
}

glm::vec3 Rgb(Color c) {
    return {c.r, c.g, c.b};
}

Color Rgba(glm::vec3 rgb, float a) {
    return {rgb.r, rgb.g, rgb.b, a};
}

glm::vec3 ActionFillRgb(Core::ArchTheme theme, Color vermilion) {
    switch (theme) {
    case Core::ArchTheme::YingxianStarBronze:
        return {0.24f, 0.42f, 0.64f};
    case Core::ArchTheme::DunhuangLotusArch:
        return {0.78f, 0.33f, 0.28f};
    case Core::ArchTheme::GuanghanWhiteJade:
        return {0.22f, 0.52f, 0.54f};
    case Core::ArchTheme::DamingSumeruImperial:
        return {0.76f, 0.24f, 0.2f};
    case Core::ArchTheme::HangingTemplePenglai:
    default:
        return glm::mix(Rgb(vermilion), glm::vec3{0.76f, 0.26f, 0.21f}, 0.5f);
    }
}

} // namespace

bool PaletteIsEmpty(const Core::PaletteDef& p) {
    for (const std::string* hex :
         {&p.SkyTopHex, &p.SkyMidHex, &p.SkyHorizonHex, &p.FogHex, &p.SunHex, &p.MarbleTopHex,
          &p.VermilionWallHex, &p.ShadowWallHex, &p.GoldTrimHex, &p.EaveTealHex, &p.JadeAccentHex}) {
        if (!hex->empty()) {
            return false;
        }
    }
    return true;
}

UiThemeTokens UiThemeTokens::FromLevel(const Core::LevelDefinition* level) {
    if (level == nullptr || PaletteIsEmpty(level->Palette)) {
        return Default();
    }
    return FromPalette(level->Palette, level->ArchitectureTheme);
}

UiThemeTokens UiThemeTokens::FromPalette(const Core::PaletteDef& palette, Core::ArchTheme theme) {
    const Color skyTop = ParseOr(palette.SkyTopHex, {0.1f, 0.09f, 0.18f, 1.0f});
    const Color gold = ParseOr(palette.GoldTrimHex, {0.95f, 0.81f, 0.48f, 1.0f});
    const Color jade = ParseOr(palette.JadeAccentHex, {0.38f, 0.92f, 0.78f, 1.0f});
    const Color vermilion = ParseOr(palette.VermilionWallHex, {0.74f, 0.26f, 0.22f, 1.0f});

    const glm::vec3 night{0.05f, 0.05f, 0.09f};
    const glm::vec3 base = glm::mix(night, Rgb(skyTop), 0.36f);

    UiThemeTokens t;
    t.PrimaryAccent = glm::mix(gold, Color{0.99f, 0.9f, 0.66f, 1.0f}, 0.22f);
    t.ActiveGlow = glm::mix(jade, Color{0.55f, 0.97f, 0.86f, 1.0f}, 0.18f);
    t.GlassFill = Rgba(base, 0.62f);
    t.ModalSurface = Rgba(base * 0.95f, 0.92f);
    t.RowSurface = Rgba(base * 1.45f, 0.8f);
    t.RowClearedSurface = Rgba(glm::mix(base, Rgb(t.ActiveGlow), 0.16f), 0.86f);
    t.ActionFill = Rgba(ActionFillRgb(theme, vermilion), 0.96f);
    t.Hairline = WithAlpha(t.PrimaryAccent, 0.46f);
    t.ScrimTint = Rgba(base * 0.75f, 1.0f);
    return t;
}

} // namespace Qiluan::UI
