#include "engine/ui/EventSystem.h"

#include <algorithm>

namespace Qiluan::Engine::UI {

namespace {

enum class Kind { Enter, Exit, Down, Up, Click };

// Delivers one event to an element's button and listeners; inactive elements get nothing.
void Send(UiNode& node, Kind kind) {
    if (!node.ActiveInHierarchy()) {
        return;
    }
    if (node.Button) {
        Button& b = *node.Button;
        switch (kind) {
        case Kind::Enter:
            b.PointerEnter();
            break;
        case Kind::Exit:
            b.PointerExit();
            break;
        case Kind::Down:
            b.PointerDown();
            break;
        case Kind::Up:
            b.PointerUp();
            break;
        case Kind::Click:
            if (Canvas::GroupsAllowInteraction(node)) {
                b.Click();
            }
            break;
        }
    }
    // Copy: callbacks may add listeners or rebuild the screen.
    const auto listeners = node.Listeners;
    for (const auto& l : listeners) {
        const std::function<void()>* f = nullptr;
        switch (kind) {
        case Kind::Enter:
            f = &l.OnEnter;
            break;
        case Kind::Exit:
            f = &l.OnExit;
            break;
        case Kind::Down:
            f = &l.OnDown;
            break;
        case Kind::Up:
            f = &l.OnUp;
            break;
        case Kind::Click:
            f = &l.OnClick;
            break;
        }
        if (*f) {
            (*f)();
        }
    }
}

template <typename Pred>
UiNodePtr FindHandler(const UiNodePtr& from, Pred pred) {
    for (UiNode* n = from.get(); n; n = n->Parent()) {
        if (pred(*n)) {
            return n->shared_from_this();
        }
    }
    return nullptr;
}

} // namespace

PointerInput PointerFromInput(const ::Qiluan::Engine::Input& input) {
    // The first touch takes precedence over the mouse. A touch that has ended still supplies its
    // position with held set to false, so the release is resolved where the finger was lifted.
    if (!input.Touches().empty()) {
        const Touch& t = input.Touches().front();
        const bool held = t.Phase != TouchPhase::Ended && t.Phase != TouchPhase::Canceled;
        return {{t.Position.x, t.Position.y}, true, held};
    }
    const glm::vec2 m = input.MousePosition();
    return {{m.x, m.y}, true, input.GetMouseButton(MouseButton::Primary)};
}

UiNodePtr EventSystem::RaycastAll(std::span<Canvas* const> canvases, glm::vec2 screenPx) {
    std::vector<Canvas*> order(canvases.begin(), canvases.end());
    std::stable_sort(order.begin(), order.end(),
                     [](const Canvas* a, const Canvas* b) { return a->SortingOrder > b->SortingOrder; });
    for (Canvas* c : order) {
        if (c) {
            if (auto hit = c->Raycast(c->ScreenToCanvas(screenPx))) {
                return hit;
            }
        }
    }
    return nullptr;
}

void EventSystem::Select(const UiNodePtr& node) {
    if (auto old = _selected.lock(); old && old != node && old->Button) {
        old->Button->SetSelected(false);
    }
    _selected = node;
    if (node && node->Button) {
        node->Button->SetSelected(true);
    }
}

void EventSystem::Process(std::span<Canvas* const> canvases, const PointerInput& input) {
    const UiNodePtr hit = input.Present ? RaycastAll(canvases, input.Position) : nullptr;
    _lastHit = hit;

    // Enter and exit: everything from the old hovered element up to the common ancestor exits, everything
    // from the new one up to it enters, deepest first.
    std::vector<UiNodePtr> newChain;
    for (UiNode* n = hit.get(); n; n = n->Parent()) {
        newChain.push_back(n->shared_from_this());
    }
    std::vector<UiNodePtr> oldChain;
    for (const auto& w : _hovered) {
        if (auto n = w.lock()) {
            oldChain.push_back(n);
        }
    }
    auto inChain = [](const std::vector<UiNodePtr>& chain, const UiNodePtr& n) {
        return std::find(chain.begin(), chain.end(), n) != chain.end();
    };
    for (const auto& n : oldChain) {
        if (!inChain(newChain, n)) {
            Send(*n, Kind::Exit);
        }
    }
    for (const auto& n : newChain) {
        if (!inChain(oldChain, n)) {
            Send(*n, Kind::Enter);
        }
    }
    _hovered.assign(newChain.begin(), newChain.end());

    if (input.Down && !_wasDown) {
        auto press = FindHandler(hit, [](const UiNode& n) { return n.HandlesDown(); });
        auto click = FindHandler(hit, [](const UiNode& n) { return n.HandlesClick(); });
        if (!press) {
            press = click;
        }
        _pressTarget = press;
        _clickTarget = click;
        Select(FindHandler(hit, [](const UiNode& n) { return n.Button.has_value(); }));
        if (press) {
            Send(*press, Kind::Down);
        }
    } else if (!input.Down && _wasDown) {
        if (auto press = _pressTarget.lock()) {
            Send(*press, Kind::Up);
        }
        auto clickNow = FindHandler(hit, [](const UiNode& n) { return n.HandlesClick(); });
        if (auto click = _clickTarget.lock(); click && click == clickNow) {
            Send(*click, Kind::Click);
        }
        _pressTarget.reset();
        _clickTarget.reset();
    }
    _wasDown = input.Down;
}

} // namespace Qiluan::Engine::UI
