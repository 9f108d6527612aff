#include "engine/Curves.h"

#include <algorithm>

namespace Qiluan::Engine {

float MinMax::Sample(std::mt19937& rng) const {
    if (Min == Max) {
        return Min;
    }
    std::uniform_real_distribution<float> d(std::min(Min, Max), std::max(Min, Max));
    return d(rng);
}

Color MinMaxColor::Sample(std::mt19937& rng) const {
    if (!RandomBetween) {
        return A;
    }
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    return A + (B - A) * d(rng);
}

float Curve::Evaluate(float t) const {
    if (Keys.empty()) {
        return 1.0f;
    }
    if (t <= Keys.front().Time) {
        return Keys.front().Value;
    }
    if (t >= Keys.back().Time) {
        return Keys.back().Value;
    }
    for (size_t i = 0; i + 1 < Keys.size(); ++i) {
        const Key& a = Keys[i];
        const Key& b = Keys[i + 1];
        if (t <= b.Time) {
            const float span = b.Time - a.Time;
            float u = span > 0.0f ? (t - a.Time) / span : 1.0f;
            if (Smooth) {
                u = u * u * (3.0f - 2.0f * u);
            }
            return a.Value + (b.Value - a.Value) * u;
        }
    }
    return Keys.back().Value;
}

Color Gradient::Evaluate(float t) const {
    glm::vec3 rgb(1.0f);
    if (!ColorKeys.empty()) {
        if (t <= ColorKeys.front().Time) {
            rgb = ColorKeys.front().Rgb;
        } else if (t >= ColorKeys.back().Time) {
            rgb = ColorKeys.back().Rgb;
        } else {
            for (size_t i = 0; i + 1 < ColorKeys.size(); ++i) {
                const auto& a = ColorKeys[i];
                const auto& b = ColorKeys[i + 1];
                if (t <= b.Time) {
                    const float span = b.Time - a.Time;
                    const float u = span > 0.0f ? (t - a.Time) / span : 1.0f;
                    rgb = a.Rgb + (b.Rgb - a.Rgb) * u;
                    break;
                }
            }
        }
    }
    float alpha = 1.0f;
    if (!AlphaKeys.empty()) {
        if (t <= AlphaKeys.front().Time) {
            alpha = AlphaKeys.front().Alpha;
        } else if (t >= AlphaKeys.back().Time) {
            alpha = AlphaKeys.back().Alpha;
        } else {
            for (size_t i = 0; i + 1 < AlphaKeys.size(); ++i) {
                const auto& a = AlphaKeys[i];
                const auto& b = AlphaKeys[i + 1];
                if (t <= b.Time) {
                    const float span = b.Time - a.Time;
                    const float u = span > 0.0f ? (t - a.Time) / span : 1.0f;
                    alpha = a.Alpha + (b.Alpha - a.Alpha) * u;
                    break;
                }
            }
        }
    }
    return {rgb, alpha};
}

} // namespace Qiluan::Engine
