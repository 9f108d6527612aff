// Geometry of simple, aspect-kept and nine-sliced sprite drawing: position rectangles with texture UVs.
#pragma once

#include "engine/ui/Sprite.h"
#include "engine/ui/UiTypes.h"

#include <array>

namespace Qiluan::Engine::UI {

struct SliceQuad {
    Rect Position; // in the element's frame
    Rect Uv;       // normalised texture coordinates, v up
};

struct SliceQuads {
    std::array<SliceQuad, 9> Quads{};
    int Count = 0;
};

// Nine-slice of `target`: corners keep their size (`border` texture pixels at `unitsPerPixel` each), edges
// stretch along one axis, the centre along both. Borders wider than the target shrink proportionally;
// empty pieces are left out.
SliceQuads BuildNineSlice(const Rect& target, const Rect& spritePixels, SpriteBorder border,
                          glm::vec2 textureSize, float unitsPerPixel);

// UV rectangle of the whole sprite.
Rect SpriteUv(const Rect& spritePixels, glm::vec2 textureSize);

enum class AspectMode {
    Stretch,  // fill the rectangle
    Preserve, // fit inside, keeping the sprite's aspect ratio, placed by the pivot
    Cover     // cover the whole rectangle, keeping the aspect ratio (overflows, centred on the pivot)
};

Rect FitRect(const Rect& target, float aspect, glm::vec2 pivot, AspectMode mode);

} // namespace Qiluan::Engine::UI
