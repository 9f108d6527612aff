#include "ui/TangUiSpriteFactory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Qiluan::UI {

using Engine::UI::Sprite;
using Engine::UI::SpriteBorder;

namespace {

constexpr float PixelsPerUnit = 100.0f;

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

} // namespace

// Clamps first, because a value outside 0 to 1 would not fit the byte. Coverage 0.5 gives 127.5,
// which rounds to 128.
std::uint8_t CoverageToAlpha(float coverage) {
    const float c = std::clamp(coverage, 0.0f, 1.0f);
    // nearbyint uses the default rounding mode: to nearest, halves to even.
    return static_cast<std::uint8_t>(std::nearbyint(255.0 * static_cast<double>(c)));
}

std::string TangUiSpriteFactory::FormatOneDecimal(float value) {
    // A float times ten is exact in double, so ties are seen as ties and rounded away from zero.
    const double tenths = static_cast<double>(value) * 10.0;
    const double floorPart = std::floor(tenths);
    double rounded = std::nearbyint(tenths);
    if (tenths - floorPart == 0.5) {
        rounded = tenths > 0 ? floorPart + 1.0 : floorPart;
    }
    if (rounded == 0.0) {
        rounded = 0.0; // no "-0.0"
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", rounded / 10.0);
    return buf;
}

// Radius and border enter with one decimal, so 6.0 and 6.04 share an entry and whichever is
// requested first decides the pixels. A key looks like "rrect_64_12.0_2.0_True".
std::string TangUiSpriteFactory::RoundedRectKey(int size, float cornerRadiusPx, float borderPx,
                                                bool borderOnly) {
    return "rrect_" + std::to_string(size) + "_" + FormatOneDecimal(cornerRadiusPx) + "_" +
           FormatOneDecimal(borderPx) + "_" + (borderOnly ? "True" : "False");
}

TangUiSpriteFactory::SpritePtr TangUiSpriteFactory::Lookup(const std::string& key) const {
    const auto it = _cache.find(key);
    // A sprite its owner destroyed counts as a miss; the caller regenerates under the same key.
    if (it != _cache.end() && it->second && it->second->IsAlive()) {
        return it->second;
    }
    return nullptr;
}

TangUiSpriteFactory::SpritePtr TangUiSpriteFactory::Store(const std::string& key, int width, int height,
                                                          const std::vector<float>& coverage,
                                                          SpriteBorder border) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        pixels[i * 4 + 0] = 255;
        pixels[i * 4 + 1] = 255;
        pixels[i * 4 + 2] = 255;
        pixels[i * 4 + 3] = CoverageToAlpha(coverage[i]);
    }
    // Clamped, bilinear, no mipmaps: the sprites are drawn near their own size.
    auto texture =
        Engine::Texture::FromPixels(width, height, std::move(pixels),
                                    {Engine::TextureWrap::Clamp, Engine::TextureFilter::Bilinear, false});
    texture->Name = key;
    auto sprite = Sprite::WholeTexture(key, std::move(texture), PixelsPerUnit, border);
    _cache[key] = sprite;
    return sprite;
}

TangUiSpriteFactory::SpritePtr TangUiSpriteFactory::GetRoundedRect(int size, float cornerRadiusPx,
                                                                   float borderPx, bool borderOnly) {
    const std::string key = RoundedRectKey(size, cornerRadiusPx, borderPx, borderOnly);
    if (auto hit = Lookup(key)) {
        return hit;
    }
    size = std::max(size, 0);
    const float h = static_cast<float>(size) * 0.5f;
    // Clamp low first so tiny textures still get a radius of at least one pixel.
    const float r = std::max(1.0f, std::min(cornerRadiusPx, h - 2.0f));
    const float e = h - 1.5f - r;
    const bool band = borderOnly && borderPx > 0.0f;
    auto fill = [](float d) {
        return SmoothStep(0.85f, -0.85f, d);
    };
    std::vector<float> cov(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float qx = std::fabs(static_cast<float>(x) + 0.5f - h) - e;
            const float qy = std::fabs(static_cast<float>(y) + 0.5f - h) - e;
            const float sd =
                std::min(std::max(qx, qy), 0.0f) + Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) - r;
            cov[static_cast<size_t>(y) * size + x] = band ? fill(sd) - fill(sd + borderPx) : fill(sd);
        }
    }
    const float slice = std::min(0.48f * static_cast<float>(size), r + borderPx + 3.5f);
    return Store(key, size, size, cov, SpriteBorder{slice, slice, slice, slice});
}

TangUiSpriteFactory::SpritePtr TangUiSpriteFactory::GetCircle(int size, float ringThicknessPx) {
    const std::string key = "circle_" + std::to_string(size) + "_" + FormatOneDecimal(ringThicknessPx);
    if (auto hit = Lookup(key)) {
        return hit;
    }
    size = std::max(size, 0);
    const float h = static_cast<float>(size) * 0.5f;
    const float radius = h - 2.0f;
    auto fill = [](float d) {
        return SmoothStep(0.9f, -0.9f, d);
    };
    std::vector<float> cov(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float sd =
                Length(static_cast<float>(x) + 0.5f - h, static_cast<float>(y) + 0.5f - h) - radius;
            cov[static_cast<size_t>(y) * size + x] =
                ringThicknessPx > 0.0f ? fill(sd) - fill(sd + ringThicknessPx) : fill(sd);
        }
    }
    return Store(key, size, size, cov, {});
}

TangUiSpriteFactory::SpritePtr TangUiSpriteFactory::GetSoftRadialGlow(int size) {
    const std::string key = "glow_" + std::to_string(size);
    if (auto hit = Lookup(key)) {
        return hit;
    }
    size = std::max(size, 0);
    const float h = static_cast<float>(size) * 0.5f;
    std::vector<float> cov(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f - h) / h;
            const float v = (static_cast<float>(y) + 0.5f - h) / h;
            const float t = std::clamp(1.0f - std::sqrt(u * u + v * v), 0.0f, 1.0f);
            cov[static_cast<size_t>(y) * size + x] = t * t * t * (3.0f - 2.0f * t);
        }
    }
    return Store(key, size, size, cov, {});
}

TangUiSpriteFactory::SpritePtr TangUiSpriteFactory::GetVerticalGradient(bool solidAtTop, int height) {
    const std::string key =
        std::string("vgrad_") + (solidAtTop ? "top" : "bot") + "_" + std::to_string(height);
    if (auto hit = Lookup(key)) {
        return hit;
    }
    height = std::max(height, 0);
    // Callers pass 128; a one-row request would divide by zero, so it gets the bottom-row value.
    const float denom = static_cast<float>(std::max(height - 1, 1));
    std::vector<float> cov(static_cast<size_t>(4) * height);
    for (int y = 0; y < height; ++y) {
        float a = static_cast<float>(y) / denom;
        if (!solidAtTop) {
            a = 1.0f - a;
        }
        const float c = std::clamp(a * a * (3.0f - 2.0f * a) * (0.45f + 0.55f * a), 0.0f, 1.0f);
        for (int x = 0; x < 4; ++x) {
            cov[static_cast<size_t>(y) * 4 + x] = c;
        }
    }
    return Store(key, 4, height, cov, {});
}

TangUiSpriteFactory::SpritePtr TangUiSpriteFactory::GetHorizontalFadeLine(int width) {
    const std::string key = "hline_" + std::to_string(width);
    if (auto hit = Lookup(key)) {
        return hit;
    }
    width = std::max(width, 0);
    const float denom = static_cast<float>(std::max(width - 1, 1));
    std::vector<float> cov(static_cast<size_t>(width) * 4);
    for (int x = 0; x < width; ++x) {
        const float a = std::clamp(1.0f - std::fabs(2.0f * static_cast<float>(x) / denom - 1.0f), 0.0f, 1.0f);
        for (int y = 0; y < 4; ++y) {
            cov[static_cast<size_t>(y) * width + x] = a * a;
        }
    }
    return Store(key, width, 4, cov, {});
}

TangUiSpriteFactory::SpritePtr TangUiSpriteFactory::GetIcon(TangUiIconKind kind, int size) {
    const std::string key = "icon_" + TangUiIconKindName(kind) + "_" + std::to_string(size);
    if (auto hit = Lookup(key)) {
        return hit;
    }
    size = std::max(size, 0);
    const float aa = size > 0 ? 2.4f / static_cast<float>(size) : 0.0f;
    const float fs = static_cast<float>(size);
    std::vector<float> cov(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const glm::vec2 p{(static_cast<float>(x) + 0.5f) / fs * 2.0f - 1.0f,
                              (static_cast<float>(y) + 0.5f) / fs * 2.0f - 1.0f};
            cov[static_cast<size_t>(y) * size + x] = std::clamp(SampleIconAlpha(kind, p, aa), 0.0f, 1.0f);
        }
    }
    return Store(key, size, size, cov, {});
}

// edge0 may exceed edge1, which turns the rise into a fall; the fills here rely on that. The two
// must differ, as their difference is the divisor.
float TangUiSpriteFactory::SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Coverage is 0.5 exactly on the contour, 1 from aa inside and 0 from aa outside. aa must be above
// zero.
float TangUiSpriteFactory::FillSdf(float d, float aa) {
    return SmoothStep(aa, -aa, d);
}

} // namespace Qiluan::UI
