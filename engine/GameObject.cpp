/*
 * Holds the object's components and answers whether it is active. Components enter through Attach,
 * which gives each an owner and a serial before its Awake runs; the serial lets others ask later
 * whether that same component is still here, without keeping a pointer to it.
 */
#include "engine/GameObject.h"

#include <atomic>

namespace Qiluan::Engine {

namespace {
// Starts at 1, so the 0 a component holds before it is attached never matches an attached one.
// Shared by all scenes and atomic, so serials do not repeat between them.
std::atomic<uint64_t> g_nextComponentSerial{1};
}

GameObject::GameObject(Scene& scene, GameObjectHandle handle, std::string name)
    : _scene(scene), _handle(handle), _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    // Walks from the object itself up to the root on each call, so SetActive on a parent takes
    // effect at once with no state to update in its children.
    for (const GameObject* o = this; o; o = o->_transform._parent) {
        if (!o->_activeSelf) {
            return false;
        }
    }
    return true;
}

bool GameObject::HasComponentSerial(uint64_t serial) const {
    // Components waiting for destruction still count while they remain in the list, whereas
    // GetComponent skips them.
    for (const auto& c : _components) {
        if (c->_serial == serial) {
            return true;
        }
    }
    return false;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->_owner = this;
    component->_serial = g_nextComponentSerial.fetch_add(1);
    // The unique_ptr is empty after the move, so the reference is taken first. It points at the
    // component, not at the vector slot, and stays valid if Awake adds more components and the
    // vector grows.
    Component& ref = *component;
    _components.push_back(std::move(component));
    // Last, so that Awake can use the owner, start tasks under its serial and find itself through
    // GetComponent.
    ref.Awake();
}

} // namespace Qiluan::Engine
