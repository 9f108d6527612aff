/*
 * Collects quads into shared vertex and index arrays, plus a list of commands that each cover a
 * run of indices. The rectangle overload builds four corners and passes them to the general one,
 * which either extends the last command or starts another.
 */
#include "engine/Overlay.h"

namespace Qiluan::Engine {

void OverlayBatch::AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, Color tint,
                           const std::shared_ptr<Texture>& texture, const std::shared_ptr<Material>& material,
                           std::optional<PixelRect> clip) {
    const OverlayVertex corners[4] = {
        {{min.x, min.y}, {uvMin.x, uvMin.y}, tint},
        {{min.x, max.y}, {uvMin.x, uvMax.y}, tint},
        {{max.x, max.y}, {uvMax.x, uvMax.y}, tint},
        {{max.x, min.y}, {uvMax.x, uvMin.y}, tint},
    };
    AddQuad(corners, texture, material, clip);
}

static bool SameClip(const std::optional<PixelRect>& a, const std::optional<PixelRect>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    // Both are set or both are empty here, so checking one is enough before dereferencing.
    return !a || (a->X == b->X && a->Y == b->Y && a->Width == b->Width && a->Height == b->Height);
}

void OverlayBatch::AddQuad(const OverlayVertex (&corners)[4], const std::shared_ptr<Texture>& texture,
                           const std::shared_ptr<Material>& material, std::optional<PixelRect> clip) {
    // Taken before the insert, so it is the index of this quad's first corner.
    const uint32_t base = static_cast<uint32_t>(_vertices.size());
    _vertices.insert(_vertices.end(), corners, corners + 4);
    const uint32_t first = static_cast<uint32_t>(_indices.size());
    _indices.insert(_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    if (!_commands.empty()) {
        OverlayCommand& last = _commands.back();
        // Only the last command is a candidate, which preserves drawing order: textures A, B, A
        // give three commands. Two matching quads in a row merge, since the second starts at index
        // 6 = 0 + 6, and the count becomes 12.
        if (last.Tex == texture && last.Mat == material && SameClip(last.Clip, clip) &&
            last.FirstIndex + last.IndexCount == first) {
            last.IndexCount += 6;
            return;
        }
    }
    _commands.push_back(OverlayCommand{texture, material, clip, first, 6});
}

void OverlayBatch::Clear() {
    _vertices.clear();
    _indices.clear();
    _commands.clear();
}

} // namespace Qiluan::Engine
