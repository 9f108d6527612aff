/*
 * Samples random ranges and evaluates keyed curves and gradients. Curve and Gradient share one
 * interpolation template and differ in the value they read from a key and in how they bend the
 * blend factor. The random samplers draw from the caller's generator, so the caller controls the
 * seed and the sequence.
 */
#include "engine/Curves.h"

#include <algorithm>

namespace Qiluan::Engine {

float MinMax::Sample(std::mt19937& rng) const {
    // A constant takes no number from the generator, so turning a range into a constant shifts the
    // values later samples receive.
    if (Min == Max) {
        return Min;
    }
    // The distribution requires its lower bound first; ordering the ends here lets a range be
    // written either way round, such as (5, 2).
    std::uniform_real_distribution<float> d(std::min(Min, Max), std::max(Min, Max));
    return d(rng);
}

Color MinMaxColor::Sample(std::mt19937& rng) const {
    if (!RandomBetween) {
        return A;
    }
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    // One draw is shared by the whole colour, so the result lies on the straight line between A
    // and B instead of varying per channel.
    return A + (B - A) * d(rng);
}

namespace {

// Blends `value` of the two keys around `t` (keys sorted by time), holding the end values outside them;
// `shape` bends the blend factor. `fallback` when there are no keys.
template <typename Keys, typename Value, typename Shape>
auto Interpolate(const Keys& keys, float t, Value value, Shape shape,
                 decltype(value(keys.front())) fallback) {
    if (keys.empty()) {
        return fallback;
    }
    if (t <= keys.front().Time) {
        return value(keys.front());
    }
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const auto& a = keys[i];
        const auto& b = keys[i + 1];
        // The first span whose end reaches t wins, and t is already past a.Time because an earlier
        // check would have returned. With two keys at the same time, t exactly there takes the
        // earlier key and anything later blends from the second, which makes a hard step.
        if (t <= b.Time) {
            const float span = b.Time - a.Time;
            const float u = shape(span > 0.0f ? (t - a.Time) / span : 1.0f);
            return value(a) + (value(b) - value(a)) * u;
        }
    }
    // Reached when t is past the last key, which includes a single-key list.
    return value(keys.back());
}

float Unbent(float u) {
    return u;
}

} // namespace

float Curve::Evaluate(float t) const {
    const auto value = [](const Key& k) {
        return k.Value;
    };
    if (Smooth) {
        // Smoothstep has zero slope at both ends of a span. From 2 to 4 at a quarter of the span,
        // u becomes 0.15625 and the result is 2.3125, where the linear curve gives 2.5.
        return Interpolate(
            Keys, t, value, [](float u) { return u * u * (3.0f - 2.0f * u); }, 1.0f);
    }
    return Interpolate(Keys, t, value, Unbent, 1.0f);
}

Color Gradient::Evaluate(float t) const {
    // Colour and alpha have separate key lists with their own times, so each is looked up on its
    // own, and one list may be empty while the other is used.
    const glm::vec3 rgb = Interpolate(
        ColorKeys, t, [](const auto& k) { return k.Rgb; }, Unbent, glm::vec3(1.0f));
    const float alpha = Interpolate(
        AlphaKeys, t, [](const auto& k) { return k.Alpha; }, Unbent, 1.0f);
    return {rgb, alpha};
}

} // namespace Qiluan::Engine
