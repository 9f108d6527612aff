// Signed distance compositions of the icons, in icon units over [-1, 1]^2 with +y up.
#include "ui/TangUiSpriteFactory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace Qiluan::UI {

namespace {

// Multiplying by this turns degrees into radians; dividing turns radians back into degrees.
constexpr float Rad = 3.14159265358979f / 180.0f;

float Len(glm::vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
float Dot(glm::vec2 a, glm::vec2 b) {
    return a.x * b.x + a.y * b.y;
}
float Deg(float y, float x) {
    return std::atan2(y, x) / Rad;
}

// Indexed by the numeric value of the kind, so the order must follow the enumeration. With too few
// names the array still compiles, and the null entries at its end would break the conversion to
// std::string.
constexpr std::array<const char*, TangUiIconKindCount> IconNames = {
    "Reset",           "Chapters",       "SoundOn",         "SoundOff",        "Close",
    "Taiji",           "SealEmpty",      "SealLit",         "StepDiamond",     "CheckCircle",
    "OpenDiamond",     "EmblemPenglai",  "EmblemArmillary", "EmblemLotusArch", "EmblemCrescent",
    "EmblemTaijiHalo", "EmblemTutorial", "HintLantern",     "Leaderboard",     "CloudSync",
    "CodexScroll",     "VideoPlay"};

} // namespace

std::string TangUiIconKindName(TangUiIconKind kind) {
    const int v = static_cast<int>(kind);
    if (v >= 0 && v < TangUiIconKindCount) {
        return IconNames[static_cast<size_t>(v)];
    }
    // Out-of-range values are named by number, as an enum prints when it has no member.
    return std::to_string(v);
}

float TangUiSpriteFactory::SdSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ba = b - a;
    const glm::vec2 pa = p - a;
    const float t = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 0.0001f), 0.0f, 1.0f);
    return Len(pa - ba * t);
}

float TangUiSpriteFactory::SdRoundedBox(glm::vec2 p, glm::vec2 b, float r) {
    const glm::vec2 q{std::fabs(p.x) - b.x + r, std::fabs(p.y) - b.y + r};
    return std::min(std::max(q.x, q.y), 0.0f) + Len({std::max(q.x, 0.0f), std::max(q.y, 0.0f)}) - r;
}

float TangUiSpriteFactory::SdDiamond(glm::vec2 p, float r) {
    return (std::fabs(p.x) + std::fabs(p.y) - r) * 0.70710677f;
}

float TangUiSpriteFactory::SdSpeakerBody(glm::vec2 p) {
    const float box = SdRoundedBox(p + glm::vec2{0.32f, 0.0f}, {0.14f, 0.18f}, 0.04f);
    const float a = std::clamp((p.x + 0.22f) / 0.32f, 0.0f, 1.0f);
    const float hh = 0.18f + 0.26f * a;
    const float cone = std::max({-0.22f - p.x, p.x - 0.1f, std::fabs(p.y) - hh});
    return std::min(box, cone);
}

glm::vec2 TangUiSpriteFactory::AngleDir(float deg) {
    return {std::cos(deg * Rad), std::sin(deg * Rad)};
}

glm::vec2 TangUiSpriteFactory::Rotate(glm::vec2 v, float deg) {
    const float c = std::cos(deg * Rad), s = std::sin(deg * Rad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float TangUiSpriteFactory::SampleIconAlpha(TangUiIconKind kind, glm::vec2 p, float aa) {
    auto disc = [&](glm::vec2 c, float r) {
        return Len(p - c) - r;
    };
    auto ring = [&](glm::vec2 c, float r, float w) {
        return std::fabs(Len(p - c) - r) - w;
    };
    auto stroke = [&](glm::vec2 a, glm::vec2 b, float w) {
        return SdSegment(p, a, b) - w;
    };
    auto dia = [&](glm::vec2 c, float r) {
        return SdDiamond(p - c, r);
    };
    const glm::vec2 O{0.0f, 0.0f};
    float d = 1.0f;
    auto add = [&](float term) {
        d = std::min(d, term);
    };

    switch (kind) {
    case TangUiIconKind::Reset: {
        const float theta = Deg(p.y, p.x);
        add(theta > 42.0f && theta < 128.0f ? 1.0f : ring(O, 0.52f, 0.068f));
        add(disc({0.38644f, 0.34795f}, 0.068f));
        add(disc({-0.32014f, 0.40977f}, 0.068f));
        const glm::vec2 t{-0.36014f, 0.38977f};
        add(stroke(t, t + glm::vec2{0.24f, 0.14f}, 0.06256f));
        add(stroke(t, t + glm::vec2{-0.08f, 0.25f}, 0.06256f));
        break;
    }
    case TangUiIconKind::Chapters:
        for (float cx : {-0.3f, 0.3f}) {
            for (float cy : {-0.3f, 0.3f}) {
                add(std::fabs(SdRoundedBox(p - glm::vec2{cx, cy}, {0.2f, 0.2f}, 0.06f)) - 0.04896f);
            }
        }
        break;
    case TangUiIconKind::SoundOn: {
        add(SdSpeakerBody(p + glm::vec2{0.1f, 0.0f}));
        if (p.x > 0.08f) {
            const glm::vec2 c{0.06f, 0.0f};
            const glm::vec2 q = p - c;
            if (std::fabs(Deg(q.y, q.x)) <= 48.0f) {
                add(ring(c, 0.34f, 0.05304f));
                add(ring(c, 0.58f, 0.05304f));
            }
            for (float r : {0.34f, 0.58f}) {
                for (float sy : {1.0f, -1.0f}) {
                    add(disc({0.06f + 0.66913f * r, sy * 0.74314f * r}, 0.05304f));
                }
            }
        }
        break;
    }
    case TangUiIconKind::SoundOff:
        add(SdSpeakerBody(p + glm::vec2{0.1f, 0.0f}));
        add(stroke({0.24f, -0.18f}, {0.6f, 0.18f}, 0.0544f));
        add(stroke({0.24f, 0.18f}, {0.6f, -0.18f}, 0.0544f));
        break;
    case TangUiIconKind::Close:
        add(stroke({-0.42f, -0.42f}, {0.42f, 0.42f}, 0.068f));
        add(stroke({-0.42f, 0.42f}, {0.42f, -0.42f}, 0.068f));
        break;
    case TangUiIconKind::Taiji: {
        add(ring(O, 0.74f, 0.055f));
        float s = p.x >= 0.0f ? disc(O, 0.74f) : 1.0f;
        s = std::min(s, disc({0.0f, 0.37f}, 0.37f));
        s = std::max(s, -disc({0.0f, -0.37f}, 0.37f));
        s = std::max(s, disc(O, 0.74f));
        s = std::max(s, -disc({0.0f, 0.37f}, 0.11f));
        s = std::min(s, disc({0.0f, -0.37f}, 0.11f));
        add(s);
        break;
    }
    case TangUiIconKind::SealEmpty:
        add(std::fabs(dia(O, 0.66f)) - 0.068f);
        add(disc(O, 0.1f));
        break;
    case TangUiIconKind::SealLit:
        add(dia(O, 0.44f));
        add(std::fabs(dia(O, 0.74f)) - 0.048f);
        break;
    case TangUiIconKind::StepDiamond:
        add(std::max(dia(O, 0.5f), -dia(O, 0.22f)));
        break;
    case TangUiIconKind::CheckCircle:
        add(ring(O, 0.68f, 0.062f));
        add(stroke({-0.28f, -0.02f}, {-0.05f, -0.24f}, 0.065f));
        add(stroke({-0.05f, -0.24f}, {0.32f, 0.22f}, 0.065f));
        break;
    case TangUiIconKind::OpenDiamond:
        add(std::fabs(dia(O, 0.58f)) - 0.062f);
        break;
    case TangUiIconKind::EmblemPenglai:
        add(disc({0.0f, 0.56f}, 0.07f));
        for (float s : {-1.0f, 1.0f}) {
            add(stroke({0.0f, 0.44f}, {s * 0.46f, 0.16f}, 0.055f));
            add(stroke({s * 0.46f, 0.16f}, {s * 0.56f, 0.24f}, 0.04675f));
            add(stroke({s * 0.56f, -0.14f}, {s * 0.68f, -0.04f}, 0.04675f));
            add(stroke({s * 0.26f, -0.14f}, {s * 0.26f, -0.56f}, 0.04675f));
        }
        add(stroke({-0.56f, -0.14f}, {0.56f, -0.14f}, 0.055f));
        add(stroke({-0.26f, -0.36f}, {0.26f, -0.36f}, 0.0396f));
        break;
    case TangUiIconKind::EmblemArmillary: {
        add(ring(O, 0.58f, 0.052f));
        const glm::vec2 q{0.81915f * p.x - 0.57358f * p.y, 0.57358f * p.x + 0.81915f * p.y};
        add(std::fabs(std::sqrt(q.x * q.x + (2.1f * q.y) * (2.1f * q.y)) - 0.56f) * 0.55f - 0.0442f);
        add(stroke({-0.46f, -0.46f}, {0.46f, 0.46f}, 0.039f));
        add(disc(O, 0.11f));
        break;
    }
    case TangUiIconKind::EmblemLotusArch:
        add(stroke({-0.64f, 0.36f}, {0.64f, 0.36f}, 0.055f));
        if (p.y >= -0.22f) {
            add(ring({0.0f, -0.22f}, 0.36f, 0.055f));
        }
        for (float s : {-1.0f, 1.0f}) {
            add(stroke({s * 0.54f, 0.36f}, {s * 0.54f, -0.24f}, 0.055f));
        }
        add(stroke({-0.52f, -0.4f}, {0.52f, -0.4f}, 0.0396f));
        add(stroke({-0.28f, -0.56f}, {0.28f, -0.56f}, 0.0396f));
        break;
    case TangUiIconKind::EmblemCrescent:
        add(std::max(disc({-0.04f, 0.16f}, 0.44f), -disc({0.18f, 0.24f}, 0.38f)));
        add(stroke({-0.36f, -0.34f}, {0.0f, -0.58f}, 0.05f));
        add(stroke({0.0f, -0.58f}, {0.36f, -0.34f}, 0.05f));
        break;
    case TangUiIconKind::EmblemTaijiHalo:
        add(ring(O, 0.46f, 0.052f));
        add(dia(O, 0.22f));
        for (float s : {-1.0f, 1.0f}) {
            add(stroke({0.0f, s * 0.56f}, {0.0f, s * 0.72f}, 0.0442f));
            add(stroke({s * 0.56f, 0.0f}, {s * 0.72f, 0.0f}, 0.0442f));
        }
        break;
    case TangUiIconKind::EmblemTutorial:
        add(stroke({0.0f, 0.52f}, {-0.22f, -0.14f}, 0.054f));
        add(stroke({0.0f, 0.52f}, {0.22f, -0.14f}, 0.054f));
        for (float s : {-1.0f, 1.0f}) {
            add(stroke({s * 0.18f, -0.14f}, {s * 0.54f, 0.14f}, 0.054f));
            add(stroke({s * 0.54f, 0.14f}, {s * 0.34f, -0.22f}, 0.054f));
        }
        add(stroke({-0.46f, -0.24f}, {0.46f, -0.24f}, 0.0486f));
        add(stroke({-0.28f, -0.46f}, {0.28f, -0.46f}, 0.04212f));
        break;
    case TangUiIconKind::HintLantern:
        add(std::fabs((std::pow(std::fabs(p.x), 0.65f) + std::pow(std::fabs(p.y), 0.65f) - 0.68f) * 0.45f) -
            0.0522f);
        add(dia({0.48f, 0.48f}, 0.16f));
        add(disc(O, 0.13f));
        break;
    case TangUiIconKind::Leaderboard: {
        const std::array<std::pair<glm::vec2, glm::vec2>, 3> bars = {{{{-0.44f, -0.12f}, {0.16f, 0.34f}},
                                                                      {{0.0f, 0.02f}, {0.18f, 0.48f}},
                                                                      {{0.44f, -0.22f}, {0.16f, 0.24f}}}};
        for (const auto& [c, b] : bars) {
            add(std::fabs(SdRoundedBox(p - c, b, 0.04f)) - 0.042f);
        }
        add(dia({0.0f, 0.68f}, 0.12f));
        break;
    }
    case TangUiIconKind::CloudSync: {
        const float c = std::min({disc({0.02f, 0.12f}, 0.34f), disc({-0.34f, -0.06f}, 0.26f),
                                  disc({0.38f, -0.08f}, 0.24f),
                                  SdRoundedBox(p - glm::vec2{0.02f, -0.16f}, {0.42f, 0.16f}, 0.06f)});
        add(std::fabs(c) - 0.058f);
        add(stroke({0.0f, -0.2f}, {0.0f, 0.12f}, 0.0435f));
        for (float s : {-1.0f, 1.0f}) {
            add(stroke({0.0f, 0.14f}, {s * 0.14f, 0.0f}, 0.04176f));
        }
        break;
    }
    case TangUiIconKind::CodexScroll:
        add(stroke({0.0f, -0.44f}, {0.0f, 0.42f}, 0.0504f));
        for (float s : {-1.0f, 1.0f}) {
            add(stroke({0.0f, 0.4f}, {s * 0.56f, 0.48f}, 0.0504f));
            add(stroke({s * 0.56f, 0.48f}, {s * 0.56f, -0.38f}, 0.0504f));
            add(stroke({s * 0.56f, -0.38f}, {0.0f, -0.44f}, 0.0504f));
        }
        add(stroke({0.18f, 0.14f}, {0.4f, 0.16f}, 0.0364f));
        add(stroke({0.18f, -0.08f}, {0.4f, -0.06f}, 0.0364f));
        break;
    case TangUiIconKind::VideoPlay:
        add(std::fabs(SdRoundedBox(p, {0.62f, 0.44f}, 0.14f)) - 0.0504f);
        add(stroke({-0.14f, 0.22f}, {-0.14f, -0.22f}, 0.0476f));
        add(stroke({-0.14f, 0.22f}, {0.24f, 0.0f}, 0.0476f));
        add(stroke({-0.14f, -0.22f}, {0.24f, 0.0f}, 0.0476f));
        break;
    default:
        return 0.0f;
    }
    return FillSdf(d, aa);
}

} // namespace Qiluan::UI
