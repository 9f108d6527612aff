#include "engine/ui/NineSlice.h"

namespace Qiluan::Engine::UI {

Rect SpriteUv(const Rect& spritePixels, glm::vec2 textureSize) {
    if (textureSize.x <= 0 || textureSize.y <= 0) {
        return {0, 0, 1, 1};
    }
    return {spritePixels.x / textureSize.x, spritePixels.y / textureSize.y,
            spritePixels.width / textureSize.x, spritePixels.height / textureSize.y};
}

SliceQuads BuildNineSlice(const Rect& target, const Rect& spritePixels, SpriteBorder border,
                          glm::vec2 textureSize, float unitsPerPixel) {
    float l = border.Left * unitsPerPixel, r = border.Right * unitsPerPixel;
    float b = border.Bottom * unitsPerPixel, t = border.Top * unitsPerPixel;
    // When the target is smaller than both borders together, keep their ratio and fit them exactly.
    if (l + r > target.width && l + r > 0) {
        const float k = target.width / (l + r);
        l *= k;
        r *= k;
    }
    if (b + t > target.height && b + t > 0) {
        const float k = target.height / (b + t);
        b *= k;
        t *= k;
    }
    const float xs[4] = {target.x, target.x + l, target.x + target.width - r, target.x + target.width};
    const float ys[4] = {target.y, target.y + b, target.y + target.height - t, target.y + target.height};
    const float tw = textureSize.x > 0 ? textureSize.x : 1.0f, th = textureSize.y > 0 ? textureSize.y : 1.0f;
    const float us[4] = {spritePixels.x / tw, (spritePixels.x + border.Left) / tw,
                         (spritePixels.x + spritePixels.width - border.Right) / tw,
                         (spritePixels.x + spritePixels.width) / tw};
    const float vs[4] = {spritePixels.y / th, (spritePixels.y + border.Bottom) / th,
                         (spritePixels.y + spritePixels.height - border.Top) / th,
                         (spritePixels.y + spritePixels.height) / th};
    SliceQuads out;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
            if (w <= 0.0f || h <= 0.0f) {
                continue;
            }
            out.Quads[static_cast<size_t>(out.Count++)] = {
                {xs[i], ys[j], w, h}, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}};
        }
    }
    return out;
}

Rect FitRect(const Rect& target, float aspect, glm::vec2 pivot, AspectMode mode) {
    if (mode == AspectMode::Stretch || aspect <= 0.0f || target.width <= 0.0f || target.height <= 0.0f) {
        return target;
    }
    const float targetAspect = target.width / target.height;
    const bool wider = aspect > targetAspect;
    float w = target.width, h = target.height;
    if ((mode == AspectMode::Preserve) == wider) {
        h = w / aspect;
    } else {
        w = h * aspect;
    }
    const glm::vec2 p = target.Min() + target.Size() * pivot;
    return {p.x - w * pivot.x, p.y - h * pivot.y, w, h};
}

} // namespace Qiluan::Engine::UI
