// Screen-space textured quads drawn after the 3D pass (the UI toolkit fills this every frame).
#pragma once

#include "engine/Math.h"

#include <memory>
#include <optional>
#include <vector>

namespace Qiluan::Engine {

class Material;
class Texture;

struct OverlayVertex {
    glm::vec2 Position; // pixels, origin bottom-left, y up
    glm::vec2 UV;       // v = 0 at the texture's bottom row
    Color Tint;         // straight alpha; multiplied with the texture
};

struct PixelRect {
    int X = 0, Y = 0, Width = 0, Height = 0; // origin bottom-left
};

// Consecutive quads with the same texture, material and clip share one draw call.
struct OverlayCommand {
    std::shared_ptr<Texture> Tex;  // null: white
    std::shared_ptr<Material> Mat; // null: the overlay shader (texture * tint, alpha-blended)
    std::optional<PixelRect> Clip; // scissor rectangle
    uint32_t FirstIndex = 0;
    uint32_t IndexCount = 0;
};

class OverlayBatch {
public:
    // Adds a quad; corners in pixels; uvMin/uvMax map to the bottom-left/top-right corners.
    void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, Color tint,
                 const std::shared_ptr<Texture>& texture, const std::shared_ptr<Material>& material = nullptr,
                 std::optional<PixelRect> clip = std::nullopt);
    // Adds an arbitrary quad from four vertices in order bottom-left, top-left, top-right, bottom-right.
    void AddQuad(const OverlayVertex (&corners)[4], const std::shared_ptr<Texture>& texture,
                 const std::shared_ptr<Material>& material = nullptr,
                 std::optional<PixelRect> clip = std::nullopt);
    void Clear();
    bool Empty() const { return _commands.empty(); }

    const std::vector<OverlayVertex>& Vertices() const { return _vertices; }
    const std::vector<uint32_t>& Indices() const { return _indices; }
    const std::vector<OverlayCommand>& Commands() const { return _commands; }

private:
    std::vector<OverlayVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<OverlayCommand> _commands;
};

} // namespace Qiluan::Engine
