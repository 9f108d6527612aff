// Value ranges, curves and colour gradients over a normalised time, as particle settings use them.
#pragma once

#include "engine/Math.h"

#include <random>
#include <vector>

namespace Qiluan::Engine {

// A constant (Min == Max) or a uniform random range sampled per particle.
struct MinMax {
    float Min = 0.0f;
    float Max = 0.0f;
    MinMax() = default;
    MinMax(float constant) : Min(constant), Max(constant) {} // NOLINT: a constant reads naturally
    MinMax(float min, float max) : Min(min), Max(max) {}
    float Sample(std::mt19937& rng) const;
};

// A constant colour or a random blend between two colours per particle.
struct MinMaxColor {
    Color A{1.0f};
    Color B{1.0f};
    bool RandomBetween = false;
    MinMaxColor() = default;
    MinMaxColor(Color constant) : A(constant), B(constant) {} // NOLINT
    MinMaxColor(Color a, Color b) : A(a), B(b), RandomBetween(true) {}
    Color Sample(std::mt19937& rng) const;
};

// Piecewise curve over t in [0, 1]; keys sorted by time; each span eases in and out (smoothstep) when
// Smooth, else is linear. Empty: constant 1.
struct Curve {
    struct Key {
        float Time;
        float Value;
    };
    std::vector<Key> Keys;
    bool Smooth = true;
    float Evaluate(float t) const;
    static Curve EaseInOut(float from, float to) { return Curve{{{0.0f, from}, {1.0f, to}}, true}; }
    static Curve Linear(float from, float to) { return Curve{{{0.0f, from}, {1.0f, to}}, false}; }
};

// Colour keys (rgb) and alpha keys, each linear between keys and clamped outside them. Empty: white, opaque.
struct Gradient {
    struct ColorKey {
        glm::vec3 Rgb;
        float Time;
    };
    struct AlphaKey {
        float Alpha;
        float Time;
    };
    std::vector<ColorKey> ColorKeys;
    std::vector<AlphaKey> AlphaKeys;
    Color Evaluate(float t) const;
};

} // namespace Qiluan::Engine
