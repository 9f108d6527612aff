// Generates every panel, ring, glow, fade and icon sprite of the interface pixel by pixel, white with the
// shape in alpha, and keeps them in its cache keyed by generator and parameters. The interface owns one and
// hands it to whatever builds widgets (the kit, the gallery); sprites outlive it in the widgets holding them.
#pragma once

#include "engine/ui/Sprite.h"
#include "engine/ui/UiTypes.h"
#include "ui/TangUiIconKind.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Qiluan::UI {

class TangUiSpriteFactory {
public:
    using SpritePtr = Engine::UI::SpritePtr;

    SpritePtr GetRoundedRect(int size, float cornerRadiusPx, float borderPx, bool borderOnly);
    SpritePtr GetCircle(int size, float ringThicknessPx);
    SpritePtr GetSoftRadialGlow(int size);
    SpritePtr GetVerticalGradient(bool solidAtTop, int height);
    SpritePtr GetHorizontalFadeLine(int width);
    SpritePtr GetIcon(TangUiIconKind kind, int size);

    // Cache key text of a rounded rectangle request (sizes with one decimal).
    static std::string RoundedRectKey(int size, float cornerRadiusPx, float borderPx, bool borderOnly);
    // One-decimal formatting with halves rounded away from zero.
    static std::string FormatOneDecimal(float value);

    // Keys held (a destroyed sprite's key stays until it is asked for again).
    std::size_t CachedCount() const { return _cache.size(); }

private:
    SpritePtr Lookup(const std::string& key) const;
    SpritePtr Store(const std::string& key, int width, int height, const std::vector<float>& coverage,
                    Engine::UI::SpriteBorder border);

    static float SampleIconAlpha(TangUiIconKind kind, glm::vec2 p, float aa);
    static float SdSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b);
    static float SdRoundedBox(glm::vec2 p, glm::vec2 b, float r);
    static float SdDiamond(glm::vec2 p, float r);
    static float SdSpeakerBody(glm::vec2 p);
    static glm::vec2 AngleDir(float deg);
    static glm::vec2 Rotate(glm::vec2 v, float deg);
    static float FillSdf(float d, float aa);
    static float SmoothStep(float edge0, float edge1, float x);

    // The screens ask for a small fixed set of keys, so entries are never evicted.
    std::unordered_map<std::string, SpritePtr> _cache;
};

// Alpha byte of a coverage value: round(255 * coverage), halves to even.
std::uint8_t CoverageToAlpha(float coverage);

} // namespace Qiluan::UI
