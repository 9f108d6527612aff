#include "tools/paint/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Tools {

Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}
Rgb Scale(Rgb a, float k) {
    return {a.R * k, a.G * k, a.B * k};
}
Rgb Add(Rgb a, Rgb b) {
    return {a.R + b.R, a.G + b.G, a.B + b.B};
}

namespace {

float Hash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

} // namespace

float Noise2(float x, float y, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float u = x - fx, v = y - fy;
    u = u * u * (3 - 2 * u);
    v = v * v * (3 - 2 * v);
    const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

float Fbm2(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise2(x, y, seed + static_cast<uint32_t>(i) * 101u);
        norm += amp;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 9.2f;
        amp *= 0.5f;
    }
    return sum / norm;
}

void Mask::FillBelow(const std::function<float(float x)>& top, float bottom) {
    for (int x = 0; x < Width; ++x) {
        const float t = top(static_cast<float>(x) + 0.5f);
        const int y0 = std::max(0, static_cast<int>(std::floor(t)));
        const int y1 = std::min(Height, static_cast<int>(std::ceil(bottom)));
        for (int y = y0; y < y1; ++y) {
            const float cover = std::clamp(static_cast<float>(y) + 1.0f - t, 0.0f, 1.0f);
            At(x, y) = std::max(At(x, y), cover);
        }
    }
}

void Mask::FillEllipse(float cx, float cy, float rx, float ry, float rotation, float alpha) {
    const float r = std::max(rx, ry) + 2;
    const float c = std::cos(rotation), s = std::sin(rotation);
    for (int y = std::max(0, static_cast<int>(cy - r)); y < std::min(Height, static_cast<int>(cy + r + 1));
         ++y) {
        for (int x = std::max(0, static_cast<int>(cx - r)); x < std::min(Width, static_cast<int>(cx + r + 1));
             ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float u = (dx * c + dy * s) / rx, v = (-dx * s + dy * c) / ry;
            const float d = (std::sqrt(u * u + v * v) - 1.0f) * std::min(rx, ry);
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f) * alpha;
            At(x, y) = std::max(At(x, y), cover);
        }
    }
}

void Mask::Dot(float cx, float cy, float radius, float alpha) {
    FillEllipse(cx, cy, radius, radius, 0.0f, alpha);
}

void Mask::Stroke(const std::vector<float>& xy, float w0, float w1, float alpha) {
    const size_t n = xy.size() / 2;
    if (n < 2) {
        return;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const float ax = xy[2 * i], ay = xy[2 * i + 1], bx = xy[2 * i + 2], by = xy[2 * i + 3];
        const float wa = w0 + (w1 - w0) * static_cast<float>(i) / (n - 1);
        const float wb = w0 + (w1 - w0) * static_cast<float>(i + 1) / (n - 1);
        const float pad = std::max(wa, wb) + 2;
        const int xs = std::max(0, static_cast<int>(std::min(ax, bx) - pad));
        const int xe = std::min(Width, static_cast<int>(std::max(ax, bx) + pad + 1));
        const int ys = std::max(0, static_cast<int>(std::min(ay, by) - pad));
        const int ye = std::min(Height, static_cast<int>(std::max(ay, by) + pad + 1));
        const float vx = bx - ax, vy = by - ay;
        const float len2 = std::max(vx * vx + vy * vy, 1e-6f);
        for (int y = ys; y < ye; ++y) {
            for (int x = xs; x < xe; ++x) {
                const float px = x + 0.5f - ax, py = y + 0.5f - ay;
                const float t = std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f);
                const float dx = px - vx * t, dy = py - vy * t;
                const float w = wa + (wb - wa) * t;
                const float cover = std::clamp(w + 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f) * alpha;
                At(x, y) = std::max(At(x, y), cover);
            }
        }
    }
}

void Mask::Blur(float radius) {
    const int r = std::max(1, static_cast<int>(std::lround(radius / 1.73f)));
    std::vector<float> tmp(A.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < Height; ++y) {
            float sum = 0;
            const float* row = &A[static_cast<size_t>(y) * Width];
            for (int x = -r; x <= r; ++x) {
                sum += row[std::clamp(x, 0, Width - 1)];
            }
            for (int x = 0; x < Width; ++x) {
                tmp[static_cast<size_t>(y) * Width + x] = sum / (2 * r + 1);
                sum += row[std::min(x + r + 1, Width - 1)] - row[std::max(x - r, 0)];
            }
        }
        for (int x = 0; x < Width; ++x) {
            float sum = 0;
            for (int y = -r; y <= r; ++y) {
                sum += tmp[static_cast<size_t>(std::clamp(y, 0, Height - 1)) * Width + x];
            }
            for (int y = 0; y < Height; ++y) {
                A[static_cast<size_t>(y) * Width + x] = sum / (2 * r + 1);
                sum += tmp[static_cast<size_t>(std::min(y + r + 1, Height - 1)) * Width + x] -
                       tmp[static_cast<size_t>(std::max(y - r, 0)) * Width + x];
            }
        }
    }
}

void Mask::Multiply(const std::function<float(int x, int y)>& factor) {
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            At(x, y) *= factor(x, y);
        }
    }
}

void Canvas::Fill(const std::function<Rgb(int x, int y)>& paint) {
    for (int y = 0; y < _h; ++y) {
        for (int x = 0; x < _w; ++x) {
            At(x, y) = paint(x, y);
        }
    }
}

void Canvas::Lay(const Mask& mask, Rgb colour, float opacity) {
    for (size_t i = 0; i < _px.size(); ++i) {
        const float a = std::clamp(mask.A[i] * opacity, 0.0f, 1.0f);
        if (a > 0) {
            _px[i] = Mix(_px[i], colour, a);
        }
    }
}

void Canvas::Lay(const Mask& mask, const std::function<Rgb(int x, int y)>& colour, float opacity) {
    for (int y = 0; y < _h; ++y) {
        for (int x = 0; x < _w; ++x) {
            const size_t i = static_cast<size_t>(y) * _w + x;
            const float a = std::clamp(mask.A[i] * opacity, 0.0f, 1.0f);
            if (a > 0) {
                _px[i] = Mix(_px[i], colour(x, y), a);
            }
        }
    }
}

void Canvas::Glow(float cx, float cy, float radius, Rgb colour, float strength) {
    for (int y = 0; y < _h; ++y) {
        for (int x = 0; x < _w; ++x) {
            const float dx = (x - cx) / radius, dy = (y - cy) / radius;
            const float k = strength * std::exp(-(dx * dx + dy * dy));
            if (k > 1e-4f) {
                At(x, y) = Add(At(x, y), Scale(colour, k));
            }
        }
    }
}

std::vector<uint8_t> Canvas::ToRgb8() const {
    static constexpr float Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<uint8_t> out(static_cast<size_t>(_w) * _h * 3);
    for (int y = 0; y < _h; ++y) {
        for (int x = 0; x < _w; ++x) {
            const Rgb& p = _px[static_cast<size_t>(y) * _w + x];
            const float d = (Bayer[y & 3][x & 3] + 0.5f) / 16.0f;
            const float c[3] = {p.R, p.G, p.B};
            for (int k = 0; k < 3; ++k) {
                out[(static_cast<size_t>(y) * _w + x) * 3 + k] =
                    static_cast<uint8_t>(std::clamp(std::floor(c[k] * 255.0f + d), 0.0f, 255.0f));
            }
        }
    }
    return out;
}

} // namespace Qiluan::Tools
