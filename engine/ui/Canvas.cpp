#include "engine/ui/Canvas.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>

namespace Qiluan::Engine::UI {

Canvas::Canvas(UiContext& context, std::string name, int order)
    : SortingOrder(order), _context(context), _name(std::move(name)), _root(std::make_shared<UiNode>(_name)) {
    _root->Rect.Stretch();
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 screenPx) const {
    return {screenPx.x / _scaleFactor, screenPx.y / _scaleFactor};
}

bool Canvas::GroupsAllowInteraction(const UiNode& node) {
    for (const UiNode* n = &node; n; n = n->Parent()) {
        if (n->Group && !n->Group->Interactable) {
            return false;
        }
    }
    return true;
}

void Canvas::UpdateNode(UiNode& node, bool parentActive, float dt) {
    // Drop destroyed children first so no pass sees them again.
    auto& kids = node._children;
    for (auto it = kids.begin(); it != kids.end();) {
        if ((*it)->_destroyed) {
            (*it)->_parent = nullptr;
            it = kids.erase(it);
        } else {
            ++it;
        }
    }
    const bool active = parentActive && node._active;
    if (active != node._wasActiveInHierarchy) {
        node._wasActiveInHierarchy = active;
        if (node.Button) {
            node.Button->ResetPointerState();
        }
        if (active) {
            // A copy: a callback may add listeners, which would reallocate the list under the loop.
            const auto listeners = node.Listeners;
            for (const auto& l : listeners) {
                if (l.OnEnable) {
                    l.OnEnable();
                }
            }
        }
    }
    if (active && node.Button) {
        const Color tint = node.Button->UpdateTint(node.Button->State(GroupsAllowInteraction(node)), dt);
        if (auto target = node.Button->TargetGraphic.lock()) {
            target->CrossFadeTint = tint;
        }
    }
    // Index loop: an onEnable callback may add children.
    for (size_t i = 0; i < node._children.size(); ++i) {
        auto child = node._children[i];
        UpdateNode(*child, active, dt);
    }
}

void Canvas::Update(float unscaledDt) {
    UpdateNode(*_root, true, unscaledDt);
}

UiNodePtr Canvas::Raycast(glm::vec2 canvasPoint) const {
    UiNodePtr best;
    auto visit = [&](auto&& self, const UiNodePtr& node, bool blocks) -> void {
        if (!node->_active || node->_destroyed) {
            return;
        }
        if (node->Group && !node->Group->BlocksRaycasts) {
            blocks = false;
        }
        const bool target =
            (node->Image && node->Image->RaycastTarget) || (node->Text && node->Text->RaycastTarget);
        if (blocks && target) {
            Affine2 inv;
            if (node->_localToCanvas.Invert(inv) && node->_layoutRect.Contains(inv.Apply(canvasPoint))) {
                best = node;
            }
        }
        for (const auto& c : node->_children) {
            self(self, c, blocks);
        }
    };
    visit(visit, _root, true);
    if (MinTouchSize <= 0.0f) {
        return best;
    }
    for (const UiNode* n = best.get(); n != nullptr; n = n->_parent) {
        if (n->Button) {
            return best;
        }
    }
    return NearestButtonWithinReach(canvasPoint, best);
}

UiNodePtr Canvas::NearestButtonWithinReach(glm::vec2 canvasPoint, const UiNodePtr& exactHit) const {
    // Only buttons of the screen part the point lies on: a modal's scrim keeps the buttons under it away.
    UiNode* scope = _root.get();
    for (UiNode* n = exactHit.get(); n != nullptr && n != _root.get(); n = n->_parent) {
        scope = n;
    }
    UiNodePtr nearest;
    float nearestDistance = 0.0f;
    auto visit = [&](auto&& self, const UiNodePtr& node) -> void {
        if (!node->_active || node->_destroyed || (node->Group && !node->Group->BlocksRaycasts)) {
            return;
        }
        Affine2 inv;
        if (node->Button && node->Button->Interactable && node->_localToCanvas.Invert(inv)) {
            const glm::vec2 p = inv.Apply(canvasPoint);
            const Rect& r = node->_layoutRect;
            const glm::vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
            const glm::vec2 reach{std::max(r.width, MinTouchSize) * 0.5f,
                                  std::max(r.height, MinTouchSize) * 0.5f};
            const glm::vec2 off = glm::abs(p - centre);
            if (off.x <= reach.x && off.y <= reach.y) {
                const glm::vec2 outside =
                    glm::max(off - glm::vec2{r.width, r.height} * 0.5f, glm::vec2{0.0f});
                const float distance = glm::length(outside);
                if (!nearest || distance <= nearestDistance) {
                    nearest = node;
                    nearestDistance = distance;
                }
            }
        }
        for (const auto& c : node->_children) {
            self(self, c);
        }
    };
    visit(visit, scope->shared_from_this());
    return nearest ? nearest : exactHit;
}

} // namespace Qiluan::Engine::UI
