#include "engine/ui/UiNode.h"

#include <algorithm>

namespace Qiluan::Engine::UI {

UiNode::~UiNode() {
    // Children someone else still holds must not point at a freed parent.
    for (auto& c : _children) {
        c->_parent = nullptr;
    }
}

UiNode& UiNode::AddChild(std::string childName) {
    auto child = std::make_shared<UiNode>(std::move(childName));
    child->_parent = this;
    _children.push_back(child);
    return *child;
}

UiNode* UiNode::FindChild(const std::string& childName) const {
    for (const auto& c : _children) {
        if (c->Name == childName && !c->_destroyed) {
            return c.get();
        }
    }
    return nullptr;
}

void UiNode::SetAsLastSibling() {
    if (!_parent) {
        return;
    }
    auto& siblings = _parent->_children;
    const auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    if (it != siblings.end()) {
        std::rotate(it, it + 1, siblings.end());
    }
}

int UiNode::SiblingIndex() const {
    if (!_parent) {
        return 0;
    }
    const auto& siblings = _parent->_children;
    const auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    return static_cast<int>(it - siblings.begin());
}

void UiNode::SetParent(UiNode& parent) {
    for (const UiNode* p = &parent; p; p = p->_parent) {
        if (p == this) {
            return;
        }
    }
    if (!_parent || _parent == &parent) {
        if (_parent == &parent) {
            SetAsLastSibling();
        }
        return;
    }
    auto self = shared_from_this();
    auto& old = _parent->_children;
    old.erase(std::remove(old.begin(), old.end(), self), old.end());
    _parent = &parent;
    parent._children.push_back(std::move(self));
}

bool UiNode::ActiveInHierarchy() const {
    for (const UiNode* n = this; n; n = n->_parent) {
        if (!n->_active || n->_destroyed) {
            return false;
        }
    }
    return true;
}

void UiNode::Destroy() {
    _destroyed = true;
}

void UiNode::DestroyChildren() {
    for (auto& c : _children) {
        c->_destroyed = true;
    }
}

bool UiNode::HandlesClick() const {
    return Button.has_value() || std::any_of(Listeners.begin(), Listeners.end(),
                                             [](const auto& l) { return static_cast<bool>(l.OnClick); });
}

bool UiNode::HandlesDown() const {
    return Button.has_value() || std::any_of(Listeners.begin(), Listeners.end(),
                                             [](const auto& l) { return static_cast<bool>(l.OnDown); });
}

} // namespace Qiluan::Engine::UI
