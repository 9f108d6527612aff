#include "engine/ui/Canvas.h"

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
    return best;
}

} // namespace Qiluan::Engine::UI
