// A drawable region of a UI texture with pivot, pixel density and an optional nine-slice border.
#pragma once

#include "engine/Texture.h"
#include "engine/ui/UiTypes.h"

#include <memory>
#include <string>

namespace Qiluan::Engine::UI {

using TexturePtr = std::shared_ptr<::Qiluan::Engine::Texture>;

// Nine-slice border widths in texture pixels.
struct SpriteBorder {
    float Left = 0.0f;
    float Bottom = 0.0f;
    float Right = 0.0f;
    float Top = 0.0f;
    constexpr bool IsZero() const { return Left == 0 && Bottom == 0 && Right == 0 && Top == 0; }
    constexpr bool operator==(const SpriteBorder&) const = default;
};

class Sprite {
public:
    Sprite(std::string name, TexturePtr texture, Rect pixelRect, glm::vec2 pivot, float pixelsPerUnit,
           SpriteBorder border = {})
        : _name(std::move(name)), _texture(std::move(texture)), _rect(pixelRect), _pivot(pivot),
          _pixelsPerUnit(pixelsPerUnit), _border(border) {}

    // A sprite over the whole texture, pivot at the centre.
    static std::shared_ptr<Sprite> WholeTexture(std::string name, TexturePtr texture, float pixelsPerUnit,
                                                SpriteBorder border = {});

    const std::string& Name() const { return _name; }
    const TexturePtr& Texture() const { return _texture; }
    Rect PixelRect() const { return _rect; }
    glm::vec2 Pivot() const { return _pivot; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    SpriteBorder Border() const { return _border; }

    // Whoever owns a sprite may destroy it; holders see it as gone and draw nothing.
    void Destroy() { _destroyed = true; }
    bool IsAlive() const { return !_destroyed && _texture != nullptr; }

private:
    std::string _name;
    TexturePtr _texture;
    Rect _rect;
    glm::vec2 _pivot;
    float _pixelsPerUnit = 100.0f;
    SpriteBorder _border;
    bool _destroyed = false;
};

using SpritePtr = std::shared_ptr<Sprite>;

inline std::shared_ptr<Sprite> Sprite::WholeTexture(std::string name, TexturePtr texture, float pixelsPerUnit,
                                                    SpriteBorder border) {
    const Rect r{0, 0, static_cast<float>(texture ? texture->Width() : 0),
                 static_cast<float>(texture ? texture->Height() : 0)};
    return std::make_shared<Sprite>(std::move(name), std::move(texture), r, glm::vec2{0.5f, 0.5f},
                                    pixelsPerUnit, border);
}

} // namespace Qiluan::Engine::UI
