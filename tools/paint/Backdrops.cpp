#include "tools/paint/Backdrops.h"

#include "core/TangPaletteUtil.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace Qiluan::Tools {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr int W = BackdropWidth;
constexpr int H = BackdropHeight;

float Smooth(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Rgb Hex(const std::string& hex, Rgb fallback) {
    const auto c = Core::TangPaletteUtil::ParseHex(hex, {fallback.R, fallback.G, fallback.B, 1.0f});
    return {c.r, c.g, c.b};
}

struct Colours {
    Rgb Top, Mid, Horizon, Fog, Sun, Marble, Vermilion, Shadow, Gold, Teal, Jade;
};

Colours ColoursOf(const Core::PaletteDef& p) {
    return {Hex(p.SkyTopHex, {0.11f, 0.14f, 0.27f}),
            Hex(p.SkyMidHex, {0.36f, 0.24f, 0.4f}),
            Hex(p.SkyHorizonHex, {0.93f, 0.67f, 0.48f}),
            Hex(p.FogHex, {0.8f, 0.52f, 0.44f}),
            Hex(p.SunHex, {1.0f, 0.93f, 0.74f}),
            Hex(p.MarbleTopHex, {0.96f, 0.94f, 0.9f}),
            Hex(p.VermilionWallHex, {0.71f, 0.28f, 0.24f}),
            Hex(p.ShadowWallHex, {0.24f, 0.16f, 0.28f}),
            Hex(p.GoldTrimHex, {0.95f, 0.78f, 0.42f}),
            Hex(p.EaveTealHex, {0.14f, 0.42f, 0.38f}),
            Hex(p.JadeAccentHex, {0.3f, 0.9f, 0.7f})};
}

// Where each theme puts its focal point (its motif), as screen fractions: high, off the centre line,
// clear of the palace and of the HUD's top row.
struct Layout {
    float FocusX, FocusY;
    bool Stars;
    float StarDensity;
};

Layout LayoutOf(Core::ArchTheme theme) {
    switch (theme) {
    case Core::ArchTheme::HangingTemplePenglai:
        return {0.74f, 0.15f, true, 0.25f};
    case Core::ArchTheme::YingxianStarBronze:
        return {0.70f, 0.15f, true, 1.0f};
    case Core::ArchTheme::DunhuangLotusArch:
        return {0.27f, 0.15f, false, 0.0f};
    case Core::ArchTheme::GuanghanWhiteJade:
        return {0.68f, 0.14f, true, 0.6f};
    case Core::ArchTheme::DamingSumeruImperial:
        return {0.20f, 0.105f, true, 0.45f};
    }
    return {0.7f, 0.2f, true, 0.3f};
}

// ---- the common layers

void PaintSky(Canvas& c, const Colours& k, const Layout& l, uint32_t seed) {
    const float fx = l.FocusX * W, fy = l.FocusY * H;
    c.Fill([&](int x, int y) {
        const float t = static_cast<float>(y) / H;
        Rgb sky = Mix(k.Top, k.Mid, Smooth(0.02f, 0.50f, t));
        sky = Mix(sky, k.Horizon, Smooth(0.40f, 0.80f, t));
        sky = Mix(sky, Mix(k.Horizon, k.Sun, 0.45f), Smooth(0.70f, 0.86f, t) * 0.6f);
        // An uneven wash, as if laid with a broad wet brush: large, slow variations only.
        const float wash = Fbm2(x / 420.0f, y / 300.0f, seed, 3);
        sky = Scale(sky, 0.93f + 0.12f * wash);
        // Warm light around the focal point.
        const float d = std::hypot(x - fx, (y - fy) * 0.9f) / (0.55f * W);
        sky = Mix(sky, Mix(k.Mid, k.Sun, 0.55f), 0.35f * std::exp(-d * d));
        return sky;
    });
}

void PaintStars(Canvas& c, const Colours& k, const Layout& l, uint32_t seed) {
    if (!l.Stars) {
        return;
    }
    Mask stars(W, H);
    Mask bright(W, H);
    const int count = static_cast<int>(900 * l.StarDensity);
    uint32_t s = seed * 747796405u + 1u;
    auto next = [&] {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        const float x = next() * W;
        const float y = std::pow(next(), 1.6f) * H * 0.55f; // thick overhead, thinning towards the haze
        const float m = next();
        const float fade = 1.0f - Smooth(0.15f, 0.55f, y / H);
        stars.Dot(x, y, 0.7f + 1.3f * m * m, (0.35f + 0.65f * m) * fade);
        if (m > 0.93f) {
            bright.Dot(x, y, 5.0f, fade);
        }
    }
    stars.Blur(1.2f);
    bright.Blur(7.0f);
    c.Lay(stars, Mix(k.Sun, {1, 1, 1}, 0.6f), 0.95f);
    c.Lay(bright, Mix(k.Sun, k.Jade, 0.2f), 0.35f);
}

// A ridge of few, large peaks: a handful of broad, lopsided bumps at seeded places, a slow swell and a
// little craggy detail, no jitter.
float Ridge(float x, float base, float amp, uint32_t seed) {
    float h = 0;
    for (int i = 0; i < 5; ++i) {
        const float centre = (-0.05f + 1.1f * Noise2(i * 7.3f + 0.5f, 1.5f, seed)) * W;
        const float left = (0.07f + 0.13f * Noise2(i * 1.7f, 2.5f, seed)) * W;
        const float right = (0.07f + 0.13f * Noise2(i * 2.9f, 3.5f, seed)) * W;
        const float height = 0.35f + 0.65f * Noise2(i * 2.3f, 4.5f, seed);
        const float d = (x - centre) / (x < centre ? left : right);
        h = std::max(h, height * std::exp(-std::pow(std::fabs(d), 1.35f)));
    }
    h = 0.8f * h + 0.12f * Fbm2(x / 300.0f, 0.3f, seed + 7, 2) + 0.08f * Fbm2(x / 70.0f, 0.8f, seed + 11, 3);
    return base - amp * h;
}

void PaintMountains(Canvas& c, const Colours& k, uint32_t seed) {
    struct LayerSpec {
        float Base, Amp, Haze, Soft;
    };
    // Far to near: each nearer range is darker and crisper, the far ones dissolve into the haze.
    const LayerSpec layers[] = {
        {0.66f, 0.13f, 0.72f, 5.0f},
        {0.74f, 0.12f, 0.50f, 3.5f},
        {0.83f, 0.10f, 0.30f, 2.5f},
    };
    const Rgb haze = Mix(k.Fog, k.Horizon, 0.5f);
    for (int i = 0; i < 3; ++i) {
        const LayerSpec& L = layers[i];
        Mask m(W, H);
        const uint32_t s = seed + 31u * (i + 1);
        m.FillBelow([&](float x) { return Ridge(x, L.Base * H, L.Amp * H, s); }, H);
        m.Blur(L.Soft);
        const Rgb body = Mix(Mix(k.Shadow, k.Mid, 0.35f), haze, L.Haze);
        const Rgb foot = Mix(body, haze, 0.75f);
        c.Lay(m, [&](int x, int y) {
            // The crest holds the colour; the foot melts into the mist lying in the valleys.
            const float crest = Ridge(static_cast<float>(x), L.Base * H, L.Amp * H, s);
            const float t = Smooth(0.0f, 0.12f * H, static_cast<float>(y) - crest);
            // Light from the sky's glow catches the upper slopes.
            const float lit = 0.06f * (1.0f - t) * Fbm2(x / 90.0f, y / 90.0f, s, 2);
            return Add(Mix(body, foot, t), Scale(k.Sun, lit));
        });
    }
}

// Soft banks of cloud: rows of overlapping billows, lit on top, shaded below, blurred like ink on silk.
void PaintCloudBank(Canvas& c, const Colours& k, float baseY, float size, float haze, uint32_t seed,
                    float opacity, bool toBottom = false) {
    Mask m(W, H);
    float x = -size;
    int i = 0;
    while (x < W + size) {
        const float r = size * (0.6f + 0.6f * Noise2(i * 1.3f, 0.7f, seed));
        m.FillEllipse(x, baseY - r * 0.35f, r * 1.4f, r * 0.75f);
        x += r * 1.5f;
        ++i;
    }
    m.FillBelow([&](float) { return baseY; },
                toBottom ? static_cast<float>(H) : std::min<float>(H, baseY + size * 1.6f));
    m.Blur(size * 0.08f + 2.0f);
    if (!toBottom) {
        m.Multiply([&](int, int y) {
            return 1.0f - Smooth(baseY + size * 0.6f, baseY + size * 1.6f, static_cast<float>(y));
        });
    }
    const Rgb lit = Mix(Mix(k.Horizon, {1, 0.97f, 0.93f}, 0.35f), k.Fog, haze);
    const Rgb shade = Mix(Mix(k.Mid, k.Horizon, 0.35f), k.Fog, haze * 0.6f);
    c.Lay(
        m,
        [&](int, int y) {
            return Mix(lit, shade, Smooth(baseY - size, baseY + size * 0.8f, static_cast<float>(y)));
        },
        opacity);
}

void PaintSkyStreaks(Canvas& c, const Colours& k, uint32_t seed) {
    for (int i = 0; i < 3; ++i) {
        Mask m(W, H);
        const float y = (0.32f + 0.13f * i + 0.04f * (Noise2(i, 9.0f, seed) - 0.5f)) * H;
        const float x = (0.2f + 0.6f * Noise2(i, 3.0f, seed)) * W;
        m.FillEllipse(x, y, 0.55f * W, 14.0f + 8.0f * i, 0.0f, 1.0f);
        m.Blur(22.0f);
        c.Lay(m, Mix(k.Horizon, k.Sun, 0.3f), 0.18f + 0.05f * i);
    }
}

// ---- the motifs

std::vector<float> Curve(int n, const std::function<std::pair<float, float>(float t)>& f) {
    std::vector<float> xy;
    for (int i = 0; i < n; ++i) {
        const auto [x, y] = f(static_cast<float>(i) / (n - 1));
        xy.push_back(x);
        xy.push_back(y);
    }
    return xy;
}

// A small Tang hall: stacked roofs whose eaves sweep up at both ends.
void Pavilion(Mask& m, float cx, float baseY, float s, int tiers) {
    float y = baseY;
    for (int t = 0; t < tiers; ++t) {
        const float half = s * (1.0f - 0.18f * t);
        m.Stroke({cx - half * 0.42f, y - s * 0.3f, cx + half * 0.42f, y - s * 0.3f}, s * 0.3f,
                 s * 0.3f); // the storey
        m.Stroke(Curve(9,
                       [&](float u) {
                           const float x = cx + (u * 2 - 1) * half;
                           const float lift = std::pow(std::fabs(u * 2 - 1), 3.0f) * s * 0.22f;
                           return std::pair{x, y - s * 0.62f - lift};
                       }),
                 s * 0.09f, s * 0.09f);
        m.FillEllipse(cx, y - s * 0.74f, half * 0.7f, s * 0.14f);
        y -= s * 0.78f;
    }
    m.Stroke({cx, y + s * 0.1f, cx, y - s * 0.3f}, s * 0.04f, s * 0.02f);
}

// A floating crag: a broad, flat-topped mass with a peak or two, breaking underneath into a few
// hanging points of uneven length.
void Crag(Mask& m, float cx, float cy, float s, uint32_t seed) {
    m.FillEllipse(cx, cy, s, s * 0.34f);
    for (int i = 0; i < 3; ++i) {
        const float off = (i - 1) * s * 0.45f + s * 0.12f * (Noise2(i * 3.3f, 1.0f, seed) - 0.5f);
        const float len = s * (0.6f + 0.9f * Noise2(i * 5.1f, 2.0f, seed)) * (i == 1 ? 1.4f : 0.8f);
        m.Stroke(Curve(10,
                       [&](float t) {
                           return std::pair{cx + off * (1 - 0.6f * t) +
                                                s * 0.08f * std::sin(t * 4 + seed + i),
                                            cy + s * 0.1f + t * len};
                       }),
                 s * (i == 1 ? 0.5f : 0.32f), s * 0.03f);
    }
    m.FillEllipse(cx - s * 0.45f, cy - s * 0.22f, s * 0.28f, s * 0.42f, 0.35f);
    m.FillEllipse(cx + s * 0.5f, cy - s * 0.12f, s * 0.22f, s * 0.3f, -0.4f);
}

void PaintPenglaiIsles(Canvas& c, const Colours& k, const Layout& l) {
    const float fx = l.FocusX * W, fy = l.FocusY * H;
    c.Glow(fx - 40, fy + 10, 260, Mix(k.Sun, k.Horizon, 0.3f), 0.28f);
    Mask sunDisc(W, H);
    sunDisc.Dot(fx - 60, fy + 40, 70, 1.0f);
    sunDisc.Blur(3);
    c.Lay(sunDisc, Mix(k.Sun, {1, 1, 1}, 0.4f), 0.9f);
    // Three isles, the nearest largest; hazier with distance.
    struct Isle {
        float X, Y, S, Haze;
    };
    const Isle isles[] = {
        {fx + 170, fy - 60, 52, 0.6f}, {fx - 230, fy + 40, 60, 0.5f}, {fx + 10, fy + 70, 100, 0.32f}};
    for (int i = 0; i < 3; ++i) {
        const Isle& is = isles[i];
        Mask m(W, H);
        Crag(m, is.X, is.Y, is.S, static_cast<uint32_t>(i));
        Pavilion(m, is.X - is.S * 0.15f, is.Y - is.S * 0.25f, is.S * 0.42f, i == 2 ? 3 : 2);
        // Pines: dark tufts along the rim.
        for (int t = 0; t < 4; ++t) {
            m.FillEllipse(is.X + is.S * (0.25f + 0.15f * t), is.Y - is.S * (0.3f + 0.05f * (t % 2)),
                          is.S * 0.12f, is.S * 0.07f);
        }
        m.Blur(2.0f + 2.5f * is.Haze);
        const Rgb dark = Mix(Mix(k.Shadow, k.Teal, 0.25f), Mix(k.Fog, k.Horizon, 0.4f), is.Haze);
        const Rgb lit = Mix(dark, k.Gold, 0.35f);
        c.Lay(m, [&](int x, int y) {
            // Rim light from the sun behind and to the left.
            const float side = Smooth(is.X + is.S * 0.2f, is.X - is.S * 0.9f, static_cast<float>(x));
            const float top = 1.0f - Smooth(is.Y - is.S * 0.6f, is.Y + is.S * 0.3f, static_cast<float>(y));
            return Mix(dark, lit, side * top * 0.8f);
        });
        // Mist pouring off the isle's foot.
        Mask mist(W, H);
        mist.FillEllipse(is.X, is.Y + is.S * 1.5f, is.S * 1.3f, is.S * 0.16f);
        mist.Blur(is.S * 0.25f);
        c.Lay(mist, Mix(k.Horizon, {1, 1, 1}, 0.3f), 0.4f);
    }
    // A skein of cranes crossing towards the isles.
    Mask cranes(W, H);
    for (int i = 0; i < 5; ++i) {
        const float x = fx - 330 + i * 34.0f, y = fy - 160 + std::fabs(i - 2.0f) * 22.0f;
        cranes.Stroke({x - 13, y - 6, x, y, x + 13, y - 7}, 2.2f, 1.2f);
        cranes.Stroke({x, y, x + 9, y + 3}, 1.6f, 0.8f);
    }
    cranes.Blur(1.0f);
    c.Lay(cranes, Mix(k.Shadow, k.Top, 0.4f), 0.85f);
}

void PaintStarDragon(Canvas& c, const Colours& k, const Layout& l) {
    const float fy = l.FocusY * H;
    // The river of heaven behind it: a broad, faint diagonal glow.
    Mask river(W, H);
    river.Stroke({-100, fy + 420, W + 100.0f, fy - 260}, 150, 150, 1.0f);
    river.Blur(110);
    river.Multiply([&](int x, int y) { return 0.6f + 0.4f * Fbm2(x / 160.0f, y / 160.0f, 5, 3); });
    c.Lay(river, Mix(k.Mid, k.Jade, 0.15f), 0.35f);
    // The dragon: a long body coiling from the lower left up to its head near the focal point.
    auto body = [&](float t) {
        const float x = W * (0.04f + 0.62f * t) + 60 * std::sin(t * 9.0f);
        const float y = fy + 300 * (1 - t) - 120 * std::sin(t * 6.2f + 0.4f) * (1 - 0.5f * t);
        return std::pair{x, y};
    };
    const std::vector<float> spine = Curve(160, body);
    Mask glow(W, H);
    glow.Stroke(spine, 6, 30);
    glow.Blur(24);
    c.Lay(glow, Mix(k.Jade, k.Gold, 0.35f), 0.45f);
    Mask core(W, H);
    core.Stroke(spine, 2, 12);
    core.Blur(5);
    c.Lay(core, Mix(k.Gold, {1, 1, 1}, 0.35f), 0.55f);
    // Star beads along the back, a mane, four claws, the head and the flaming pearl it chases.
    Mask beads(W, H);
    for (int i = 0; i < 160; i += 4) {
        const float t = i / 159.0f;
        beads.Dot(spine[2 * i], spine[2 * i + 1] - (4 + 14 * t), 1.6f + 2.4f * t, 1.0f);
    }
    for (float t : {0.35f, 0.48f, 0.7f, 0.82f}) {
        const auto [x, y] = body(t);
        beads.Stroke({x, y + 6, x + 8, y + 22, x + 20, y + 26}, 5.0f, 1.5f);
        beads.Stroke({x + 8, y + 22, x + 4, y + 32}, 2.0f, 0.8f);
    }
    // Named floats rather than a structured binding: the lambdas below capture them, which clang before 16
    // (the Android NDK's compiler among them) refuses for structured bindings.
    const std::pair<float, float> head = body(1.0f);
    const float hx = head.first, hy = head.second;
    // Head: a heavy brow and a blunt snout with the jaws open towards the pearl, antlers with tines swept
    // back, a mane streaming down the neck and long whiskers curling ahead. Eye and mouth are cut out of
    // the light, so the head reads as a face and not as a tangle of lines.
    beads.FillEllipse(hx + 6, hy - 14, 30, 22, -0.35f);                           // skull
    beads.Stroke({hx + 14, hy - 20, hx + 46, hy - 32, hx + 70, hy - 36}, 20, 13); // snout, upper jaw
    beads.Dot(hx + 72, hy - 38, 9, 1);                                            // nose
    beads.Stroke({hx + 12, hy - 2, hx + 40, hy + 2, hx + 62, hy - 4}, 12, 6);     // lower jaw
    for (const float side : {0.0f, 1.0f}) {                                       // antlers, near and far
        const float ox = -10 * side, oy = 6 * side, w = 1.0f - 0.3f * side;
        beads.Stroke({hx - 2 + ox, hy - 30 + oy, hx - 22 + ox, hy - 62 + oy, hx - 52 + ox, hy - 78 + oy},
                     8 * w, 2.5f * w);
        beads.Stroke({hx - 20 + ox, hy - 56 + oy, hx - 12 + ox, hy - 84 + oy}, 4 * w, 1.4f * w);
        beads.Stroke({hx - 38 + ox, hy - 71 + oy, hx - 40 + ox, hy - 96 + oy}, 3.5f * w, 1.2f * w);
    }
    for (int i = 0; i < 7; ++i) { // mane: locks streaming back along the neck, not standing off it like ribs
        const float t0 = 0.99f - i * 0.022f;
        const std::pair<float, float> m = body(t0);
        const float mx = m.first, my = m.second; // captured below: see hx, hy
        const auto [px, py] = body(t0 - 0.01f);
        const float len = std::hypot(mx - px, my - py);
        const float bx = (px - mx) / len, by = (py - my) / len; // back along the spine
        const float nx = -by, ny = bx;                          // off the back (up and away)
        const float reach = 58 - 4.0f * i;
        beads.Stroke(Curve(12,
                           [&](float t) {
                               const float out = reach * (0.55f * t + 0.12f * std::sin(t * 4.0f + i));
                               return std::pair{mx + bx * reach * 0.8f * t + nx * out,
                                                my + by * reach * 0.8f * t + ny * out};
                           }),
                     6.5f - 0.4f * i, 0.7f);
    }
    for (const float side : {-1.0f, 1.0f}) { // whiskers, curling forward and away from each other
        beads.Stroke(Curve(24,
                           [&](float t) {
                               return std::pair{hx + 70 + 70 * t,
                                                hy - 34 + side * (38 * t * t) - 14 * std::sin(t * 5.0f) * t};
                           }),
                     2.6f, 0.6f);
    }
    for (int i = 0; i < 3; ++i) { // beard under the jaw
        beads.Stroke({hx + 26 + 9.0f * i, hy + 4, hx + 18 + 9.0f * i, hy + 24 - 3.0f * i}, 3.0f, 0.8f);
    }
    Mask cut(W, H);
    cut.Stroke({hx + 28, hy - 9, hx + 52, hy - 14, hx + 76, hy - 18}, 7, 3); // the open mouth
    cut.Dot(hx + 20, hy - 24, 4.5f, 1);                                      // the eye
    cut.Blur(1.2f);
    beads.Multiply([&](int x, int y) { return 1.0f - cut.At(x, y); });
    beads.Blur(2.2f);
    Mask beadGlow(W, H);
    beadGlow.A = beads.A;
    beadGlow.Blur(12);
    c.Lay(beadGlow, Mix(k.Gold, k.Jade, 0.3f), 0.5f);
    c.Lay(beads, Mix(k.Gold, {1, 1, 1}, 0.55f), 0.9f);
    c.Glow(hx + 150, hy - 40, 60, Mix(k.Gold, k.Sun, 0.5f), 0.9f);
    Mask pearl(W, H);
    pearl.Dot(hx + 150, hy - 40, 16, 1);
    pearl.Blur(2);
    c.Lay(pearl, {1.0f, 0.97f, 0.88f}, 1.0f);
    // A thin crescent moon far off.
    Mask moon(W, H);
    moon.Dot(0.18f * W, 0.11f * H, 34, 1);
    Mask bite(W, H);
    bite.Dot(0.18f * W + 14, 0.11f * H - 8, 31, 1);
    moon.Multiply([&](int x, int y) { return 1.0f - bite.At(x, y); });
    moon.Blur(1.5f);
    c.Lay(moon, Mix(k.Sun, {1, 1, 1}, 0.5f), 0.9f);
}

// A flying apsara of the cave murals: a reclining figure, arms out, and two long ribbons trailing.
void Apsara(Canvas& c, const Colours& k, float x, float y, float s, float dir, float phase) {
    Mask ribbonA(W, H), ribbonB(W, H), body(W, H), skin(W, H);
    auto ribbon = [&](Mask& m, float lift, float len, float wave) {
        m.Stroke(Curve(60,
                       [&](float t) {
                           return std::pair{x - dir * t * len * s,
                                            y + lift * s + std::sin(t * 7.0f + phase + wave) * 40 * s * t -
                                                t * 60 * s};
                       }),
                 7 * s, 1.2f * s);
    };
    ribbon(ribbonA, -10, 420, 0);
    ribbon(ribbonB, 20, 340, 1.8f);
    // Skirt and body sweep back from the head like the figure's own wake.
    body.Stroke(Curve(20,
                      [&](float t) {
                          return std::pair{x - dir * t * 150 * s, y + 10 * s + std::sin(t * 3) * 22 * s};
                      }),
                20 * s, 5 * s);
    skin.Dot(x + dir * 26 * s, y - 10 * s, 13 * s, 1); // head
    skin.Stroke({x + dir * 10 * s, y, x + dir * 56 * s, y - 30 * s, x + dir * 80 * s, y - 44 * s}, 4.5f * s,
                3 * s); // arm
    skin.Stroke({x + dir * 5 * s, y + 4 * s, x + dir * 40 * s, y + 26 * s}, 4.5f * s, 3 * s);
    body.FillEllipse(x + dir * 26 * s, y - 26 * s, 11 * s, 8 * s); // hair knot
    for (Mask* m : {&ribbonA, &ribbonB, &body, &skin}) {
        m->Blur(1.8f * s + 0.6f);
    }
    c.Lay(ribbonA, Mix(k.Teal, k.Jade, 0.35f), 0.92f);
    c.Lay(ribbonB, Mix(k.Vermilion, {0.78f, 0.22f, 0.16f}, 0.6f), 0.9f);
    c.Lay(body, Mix(Mix(k.Shadow, {0.16f, 0.24f, 0.52f}, 0.55f), k.Top, 0.2f), 0.95f);
    c.Lay(skin, Mix(k.Marble, {0.85f, 0.6f, 0.42f}, 0.45f), 1.0f);
}

void PaintDunhuangApsaras(Canvas& c, const Colours& k, const Layout& l) {
    const float fx = l.FocusX * W, fy = l.FocusY * H;
    // The mandorla of a mural: a sun disc ringed by bands of ochre, malachite and lapis.
    c.Glow(fx, fy, 300, Mix(k.Sun, k.Horizon, 0.3f), 0.30f);
    const Rgb rings[] = {Mix(k.Gold, k.Horizon, 0.3f),
                         Mix(k.Teal, k.Jade, 0.3f),
                         Mix(k.Vermilion, k.Horizon, 0.4f),
                         {0.22f, 0.30f, 0.55f}};
    for (int i = 3; i >= 0; --i) {
        Mask m(W, H);
        m.Dot(fx, fy, 130 + 34.0f * i, 1);
        m.Blur(3);
        c.Lay(m, rings[i], 0.30f + 0.08f * (3 - i));
    }
    Mask disc(W, H);
    disc.Dot(fx, fy, 118, 1);
    disc.Blur(2.5f);
    c.Lay(disc, Mix(k.Sun, k.Marble, 0.3f), 0.95f);
    // Lotus petals round the disc's foot.
    Mask petals(W, H);
    for (int i = -3; i <= 3; ++i) {
        const float a = Pi / 2 + i * 0.32f;
        petals.FillEllipse(fx + std::cos(a) * 140, fy + std::sin(a) * 118, 20, 46, a - Pi / 2);
    }
    petals.Blur(2);
    c.Lay(petals, Mix(k.Vermilion, k.Marble, 0.35f), 0.8f);
    // Two apsaras circling it, ribbons streaming.
    Apsara(c, k, fx + 360, fy - 70, 1.05f, -1.0f, 0.0f);
    Apsara(c, k, fx + 150, fy + 240, 0.8f, 1.0f, 2.2f);
    // Scrolling clouds of the mural borders, in malachite.
    for (int i = 0; i < 3; ++i) {
        Mask m(W, H);
        const float cx = fx - 140 + 260.0f * i, cy = fy + 330 + 40.0f * (i % 2);
        m.Stroke(Curve(40,
                       [&](float t) {
                           const float a = t * 5.2f;
                           const float r = 46 * (1 - 0.75f * t);
                           return std::pair{cx + std::cos(a) * r, cy + std::sin(a) * r * 0.6f};
                       }),
                 8, 3);
        m.Blur(2);
        c.Lay(m, Mix(k.Teal, k.Marble, 0.25f), 0.55f);
    }
}

void PaintGuanghanMoon(Canvas& c, const Colours& k, const Layout& l) {
    const float fx = l.FocusX * W, fy = l.FocusY * H;
    const float r = 190;
    c.Glow(fx, fy, 520, Mix(k.Sun, k.Horizon, 0.4f), 0.22f);
    c.Glow(fx, fy, 260, k.Sun, 0.25f);
    // A halo ring in the thin cloud around the moon.
    Mask halo(W, H);
    halo.Stroke(
        Curve(
            200,
            [&](float t) {
                return std::pair{fx + std::cos(t * 2 * Pi) * r * 1.8f, fy + std::sin(t * 2 * Pi) * r * 1.8f};
            }),
        6, 6);
    halo.Blur(14);
    c.Lay(halo, Mix(k.Gold, k.Sun, 0.5f), 0.35f);
    Mask moon(W, H);
    moon.Dot(fx, fy, r, 1);
    moon.Blur(2.5f);
    const Rgb face = Mix(k.Sun, k.Marble, 0.45f);
    const Rgb maria = Mix(face, k.Horizon, 0.35f);
    c.Lay(moon, [&](int x, int y) {
        const float n = Fbm2(x / 70.0f, y / 70.0f, 41, 3);
        return Mix(face, maria, Smooth(0.45f, 0.7f, n) * 0.6f);
    });
    // The osmanthus tree of the legend, a shadow on the moon's face.
    Mask tree(W, H);
    tree.Stroke({fx + 40, fy + 150, fx + 50, fy + 60, fx + 30, fy + 10}, 9, 4);
    tree.Stroke({fx + 48, fy + 70, fx + 100, fy + 30}, 5, 2);
    for (int i = 0; i < 9; ++i) {
        tree.FillEllipse(fx + 30 + 28.0f * std::cos(i * 0.9f) + (i % 3) * 10,
                         fy - 10 + 22.0f * std::sin(i * 1.3f) - (i % 2) * 18, 30, 22, i * 0.4f);
    }
    tree.Blur(3);
    tree.Multiply([&](int x, int y) { return moon.At(x, y); });
    c.Lay(tree, Mix(face, k.Mid, 0.35f), 0.55f);
    // The moon palace on its crag, standing against the lower rim of the moon.
    Mask palace(W, H);
    Crag(palace, fx + 150, fy + 190, 100, 3);
    Pavilion(palace, fx + 170, fy + 150, 62, 3);
    Pavilion(palace, fx + 70, fy + 170, 36, 2);
    palace.Stroke({fx + 250, fy + 165, fx + 252, fy + 95}, 3, 2); // a banner pole
    palace.Blur(2.0f);
    c.Lay(palace, Mix(k.Shadow, k.Top, 0.35f), 0.92f);
    Mask mist(W, H);
    mist.FillEllipse(fx + 150, fy + 360, 220, 28);
    mist.Blur(30);
    c.Lay(mist, Mix(k.Horizon, {1, 1, 1}, 0.35f), 0.5f);
}

void PaintTaijiPhoenix(Canvas& c, const Colours& k, const Layout& l) {
    const float fx = l.FocusX * W, fy = l.FocusY * H;
    const float r = 122;
    c.Glow(fx, fy, 380, Mix(k.Sun, k.Horizon, 0.35f), 0.26f);
    // The taiji: light and dark fish in the sky's own colours, ringed in gold.
    Mask light(W, H), dark(W, H);
    for (int y = static_cast<int>(fy - r - 2); y <= static_cast<int>(fy + r + 2); ++y) {
        for (int x = static_cast<int>(fx - r - 2); x <= static_cast<int>(fx + r + 2); ++x) {
            const float px = x + 0.5f - fx, py = y + 0.5f - fy;
            const float d = std::hypot(px, py);
            const float inside = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            if (inside <= 0) {
                continue;
            }
            const float up = std::hypot(px, py + r / 2), down = std::hypot(px, py - r / 2);
            bool isDark = px > 0;
            if (up < r / 2) {
                isDark = false;
            }
            if (down < r / 2) {
                isDark = true;
            }
            if (up < r / 7) {
                isDark = true;
            }
            if (down < r / 7) {
                isDark = false;
            }
            (isDark ? dark : light).At(x, y) = inside;
        }
    }
    light.Blur(2.5f);
    dark.Blur(2.5f);
    c.Lay(light, Mix(k.Sun, k.Marble, 0.3f), 0.85f);
    c.Lay(dark, Mix(k.Top, k.Mid, 0.35f), 0.8f);
    Mask rim(W, H);
    rim.Stroke(
        Curve(
            240,
            [&](float t) {
                return std::pair{fx + std::cos(t * 2 * Pi) * (r + 10), fy + std::sin(t * 2 * Pi) * (r + 10)};
            }),
        4, 4);
    rim.Blur(2);
    c.Lay(rim, k.Gold, 0.9f);
    // The phoenix sweeping past it: body, a raised wing of long quills, and a tail of streamers.
    const float px = fx + 640, py = fy + 90;
    Mask bodyM(W, H), wing(W, H), tail(W, H);
    bodyM.Stroke(Curve(20,
                       [&](float t) {
                           return std::pair{px - 80 * t, py + 30 * std::sin(t * 2.5f)};
                       }),
                 6, 16);
    bodyM.Stroke({px, py, px + 22, py - 26, px + 40, py - 30}, 7, 4);          // neck and head
    bodyM.Stroke({px + 40, py - 30, px + 58, py - 24}, 3, 1);                  // beak
    bodyM.Stroke({px + 30, py - 38, px + 14, py - 64, px - 6, py - 70}, 2, 1); // crest
    for (int i = 0; i < 7; ++i) {
        const float a = -2.0f - i * 0.16f;
        const float len = 150 + 25.0f * std::sin(i * 0.9f);
        wing.Stroke(Curve(16,
                          [&](float t) {
                              return std::pair{px - 40 + std::cos(a) * len * t + 20 * t * t,
                                               py - 4 + std::sin(a) * len * t + 30 * t * t};
                          }),
                    9, 2);
    }
    for (int i = 0; i < 4; ++i) {
        tail.Stroke(Curve(70,
                          [&](float t) {
                              return std::pair{px - 90 - t * (420 + 50.0f * i),
                                               py + 20 + t * (150 - 30.0f * i) +
                                                   std::sin(t * 6 + i) * 34 * t};
                          }),
                    7, 1.5f);
        const float t = 0.92f;
        tail.Dot(px - 90 - t * (420 + 50.0f * i),
                 py + 20 + t * (150 - 30.0f * i) + std::sin(t * 6 + i) * 34 * t, 12, 1);
    }
    for (Mask* m : {&bodyM, &wing, &tail}) {
        m->Blur(1.8f);
    }
    Mask aura(W, H);
    aura.A = tail.A;
    for (size_t i = 0; i < aura.A.size(); ++i) {
        aura.A[i] = std::max({aura.A[i], wing.A[i], bodyM.A[i]});
    }
    aura.Blur(18);
    c.Lay(aura, Mix(k.Gold, k.Vermilion, 0.3f), 0.45f);
    c.Lay(tail, Mix(k.Vermilion, k.Gold, 0.35f), 0.9f);
    c.Lay(
        wing,
        [&](int x, int) { return Mix(k.Gold, k.Vermilion, Smooth(px - 200, px, static_cast<float>(x))); },
        0.95f);
    c.Lay(bodyM, Mix(k.Vermilion, {0.9f, 0.3f, 0.2f}, 0.4f), 1.0f);
}

} // namespace

Canvas PaintBackdrop(const Core::LevelDefinition& level) {
    const Colours k = ColoursOf(level.Palette);
    const Layout l = LayoutOf(level.ArchitectureTheme);
    const uint32_t seed = 17u + 7919u * static_cast<uint32_t>(level.ArchitectureTheme);
    Canvas c(W, H);
    PaintSky(c, k, l, seed);
    PaintStars(c, k, l, seed);
    PaintSkyStreaks(c, k, seed);
    switch (level.ArchitectureTheme) {
    case Core::ArchTheme::HangingTemplePenglai:
        PaintPenglaiIsles(c, k, l);
        break;
    case Core::ArchTheme::YingxianStarBronze:
        PaintStarDragon(c, k, l);
        break;
    case Core::ArchTheme::DunhuangLotusArch:
        PaintDunhuangApsaras(c, k, l);
        break;
    case Core::ArchTheme::GuanghanWhiteJade:
        PaintGuanghanMoon(c, k, l);
        break;
    case Core::ArchTheme::DamingSumeruImperial:
        PaintTaijiPhoenix(c, k, l);
        break;
    }
    PaintMountains(c, k, seed);
    PaintCloudBank(c, k, 0.62f * H, 60, 0.55f, seed + 3, 0.45f);
    PaintCloudBank(c, k, 0.80f * H, 90, 0.25f, seed + 5, 0.8f);
    PaintCloudBank(c, k, 0.92f * H, 120, 0.0f, seed + 9, 0.95f, true);
    // Paper grain: very fine and faint, so the gradients read as laid on a surface.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const float g = 0.985f + 0.03f * Noise2(x / 2.3f, y / 2.3f, 99);
            c.At(x, y) = Scale(c.At(x, y), g);
        }
    }
    return c;
}

} // namespace Qiluan::Tools
