// A float RGB canvas and the few soft-edged brushes the backdrop painter needs: shapes are drawn as
// coverage masks, blurred to the softness of a wet wash, then laid over the canvas in one colour.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Qiluan::Tools {

struct Rgb {
    float R = 0, G = 0, B = 0;
};
Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb a, float k);
Rgb Add(Rgb a, Rgb b);

// Deterministic smooth noise on the plane (value noise with a fixed hash), in [0, 1].
float Noise2(float x, float y, uint32_t seed);
float Fbm2(float x, float y, uint32_t seed, int octaves);

struct Mask {
    int Width = 0;
    int Height = 0;
    std::vector<float> A; // coverage 0..1
    Mask(int w, int h) : Width(w), Height(h), A(static_cast<size_t>(w) * h, 0.0f) {}
    float& At(int x, int y) { return A[static_cast<size_t>(y) * Width + x]; }
    float At(int x, int y) const { return A[static_cast<size_t>(y) * Width + x]; }

    // Everything below the profile (y grows downwards): top(x) gives the edge in pixels.
    void FillBelow(const std::function<float(float x)>& top, float bottom);
    void FillEllipse(float cx, float cy, float rx, float ry, float rotation = 0.0f, float alpha = 1.0f);
    // A stroke along points whose half-width runs from w0 at the first point to w1 at the last.
    void Stroke(const std::vector<float>& xy, float w0, float w1, float alpha = 1.0f);
    void Dot(float cx, float cy, float radius, float alpha);
    // Three box passes: close to a Gaussian of the given radius.
    void Blur(float radius);
    void Multiply(const std::function<float(int x, int y)>& factor);
};

class Canvas {
public:
    Canvas(int w, int h) : _w(w), _h(h), _px(static_cast<size_t>(w) * h) {}
    int Width() const { return _w; }
    int Height() const { return _h; }
    Rgb& At(int x, int y) { return _px[static_cast<size_t>(y) * _w + x]; }

    void Fill(const std::function<Rgb(int x, int y)>& paint);
    // Lays colour over the canvas where the mask covers it (coverage times opacity).
    void Lay(const Mask& mask, Rgb colour, float opacity = 1.0f);
    // Per-pixel colour through a mask (gradients inside a shape).
    void Lay(const Mask& mask, const std::function<Rgb(int x, int y)>& colour, float opacity = 1.0f);
    // Adds light: colour * strength * falloff, a soft glow that brightens without covering.
    void Glow(float cx, float cy, float radius, Rgb colour, float strength);
    // 8-bit RGB with an ordered dither, rows top first.
    std::vector<uint8_t> ToRgb8() const;

private:
    int _w, _h;
    std::vector<Rgb> _px;
};

} // namespace Qiluan::Tools
