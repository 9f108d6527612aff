// The UI gallery screen: every procedural sprite and icon, sliced panels, buttons, layout rows and Chinese
// text, laid out on one canvas at the 1080 x 1920 reference resolution.
#pragma once

#include "engine/App.h"
#include "engine/ui/Canvas.h"

#include <optional>
#include <string>
#include <vector>

namespace Qiluan::Engine::UI {
class UiOverlay;
}

namespace Qiluan::UI::Gallery {

// Where the interactive samples sit, in reference pixels from the canvas centre (for scripted pointers).
struct GalleryTargets {
    glm::vec2 PillButton;
    glm::vec2 CircleButton;
};

// The fonts the interface asks for, most preferred first.
const std::vector<std::string>& PreferredFontFamilies();

GalleryTargets BuildUiGallery(Engine::UI::Canvas& canvas, const Engine::UI::FontPtr& font);

// Where the pointer rests while a still is taken.
struct GalleryPointer {
    bool Present = false;
    bool Down = false;
    bool OnCircleButton = false; // else over the pill button
};

// Renders one still of the overlay's first canvas at the given screen size (the device is resized to it).
std::optional<Engine::Image> RenderGalleryShot(Engine::App& app, Engine::UI::UiOverlay& ui, glm::vec2 screen,
                                               const GalleryTargets& targets, const GalleryPointer& pointer);

} // namespace Qiluan::UI::Gallery
