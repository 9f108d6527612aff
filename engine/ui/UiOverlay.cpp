#include "engine/ui/UiOverlay.h"

#include <algorithm>

namespace Qiluan::Engine::UI {

// Canvases are held by pointer, so the returned reference stays valid when later additions make
// the vector grow.
Canvas& UiOverlay::AddCanvas(std::string name, int sortingOrder) {
    _canvases.push_back(std::make_unique<Canvas>(_context, std::move(name), sortingOrder));
    return *_canvases.back();
}

std::vector<Canvas*> UiOverlay::Sorted() const {
    std::vector<Canvas*> list;
    for (const auto& c : _canvases) {
        list.push_back(c.get());
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const Canvas* a, const Canvas* b) { return a->SortingOrder < b->SortingOrder; });
    return list;
}

void UiOverlay::ProcessPointer(const PointerInput& pointer) {
    const auto list = Sorted();
    _events.Process(list, pointer);
}

void UiOverlay::Update(float unscaledDt, glm::vec2 screenSizePx) {
    // Between frames, before any layout: the text laid out below rasterises into the fresh atlas.
    _context.Fonts.TrimGlyphs(_context.MaxGlyphAtlasPages);
    for (Canvas* c : Sorted()) {
        c->Update(unscaledDt);
        c->Layout(screenSizePx);
    }
}

void UiOverlay::Draw(OverlayBatch& out) const {
    for (const Canvas* c : Sorted()) {
        c->BuildDrawList(out);
    }
}

void UiOverlay::HandlePointer(const Input& input) {
    ProcessPointer(PointerFromInput(input));
}

void UiOverlay::LayoutAndDraw(glm::vec2 screenSizePx, float unscaledDeltaSeconds, OverlayBatch& out) {
    Update(unscaledDeltaSeconds, {screenSizePx.x, screenSizePx.y});
    Draw(out);
}

} // namespace Qiluan::Engine::UI
