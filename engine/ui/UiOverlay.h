// Puts the UI into the app's frame as its interface part: pointer events right after input, then button
// transitions, layout and the draw list (into the engine's overlay, drawn after the 3D pass) after the late
// updates.
#pragma once

#include "engine/App.h"
#include "engine/FrameParts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiContext.h"

#include <memory>
#include <string>
#include <vector>

namespace Qiluan::Engine::UI {

class UiOverlay : public FrameInterface {
public:
    explicit UiOverlay(UiContext& context) : _context(context) {}
    UiOverlay(const UiOverlay&) = delete;
    UiOverlay& operator=(const UiOverlay&) = delete;

    Canvas& AddCanvas(std::string name, int sortingOrder);
    const std::vector<std::unique_ptr<Canvas>>& Canvases() const { return _canvases; }
    EventSystem& Events() { return _events; }
    UiContext& Context() { return _context; }

    void ProcessPointer(const PointerInput& pointer);
    // Button transitions and removal of destroyed elements, then layout for the screen size.
    void Update(float unscaledDt, glm::vec2 screenSizePx);
    // Every canvas, lowest sorting order first.
    void Draw(OverlayBatch& out) const;

    // Takes the app's interface slot; the overlay must outlive the app's frames.
    void AttachTo(App& app) { app.SetInterface(this); }

    void HandlePointer(const Input& input) override;
    void LayoutAndDraw(glm::vec2 screenSizePx, float unscaledDeltaSeconds, OverlayBatch& out) override;

private:
    std::vector<Canvas*> Sorted() const;

    UiContext& _context;
    std::vector<std::unique_ptr<Canvas>> _canvases;
    EventSystem _events;
};

} // namespace Qiluan::Engine::UI
