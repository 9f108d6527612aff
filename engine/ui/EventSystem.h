// Pointer event dispatch over the canvases: ray casts the topmost target and delivers enter, exit, down, up
// and click to the elements that handle them (mouse, or the first touch).
#pragma once

#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiNode.h"

#include <memory>
#include <span>
#include <vector>

namespace Qiluan::Engine::UI {

struct PointerInput {
    glm::vec2 Position{}; // screen pixels, origin bottom-left, y up
    bool Present = false; // a mouse, or a finger on the screen
    bool Down = false;    // primary button or first touch held
};

// The pointer of this frame: the first touch while a finger is down, otherwise the mouse.
PointerInput PointerFromInput(const ::Qiluan::Engine::Input& input);

class EventSystem {
public:
    // One frame of pointer input; canvases with a higher sorting order are hit first.
    void Process(std::span<Canvas* const> canvases, const PointerInput& input);

    // Whether the pointer is over a raycast target of any canvas (so the game ignores the tap).
    bool IsPointerOverUI() const { return !_lastHit.expired(); }
    UiNodePtr CurrentHit() const { return _lastHit.lock(); }
    UiNodePtr Selected() const { return _selected.lock(); }

    // Topmost raycast target of the canvases at a screen pixel.
    static UiNodePtr RaycastAll(std::span<Canvas* const> canvases, glm::vec2 screenPx);

private:
    void Select(const UiNodePtr& node);

    std::vector<std::weak_ptr<UiNode>> _hovered; // the entered element and its ancestors, deepest first
    std::weak_ptr<UiNode> _lastHit;
    std::weak_ptr<UiNode> _pressTarget;
    std::weak_ptr<UiNode> _clickTarget;
    std::weak_ptr<UiNode> _selected;
    bool _wasDown = false;
};

} // namespace Qiluan::Engine::UI
