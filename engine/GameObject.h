// A named scene object: transform, active flag, and the components attached to it.
#pragma once

#include "engine/Component.h"
#include "engine/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Qiluan::Engine {

// Generation-checked reference to a scene object: resolves to null once the object is destroyed.
struct GameObjectHandle {
    uint32_t Index = UINT32_MAX;
    uint32_t Generation = 0;
    bool IsNull() const { return Index == UINT32_MAX; }
    friend bool operator==(GameObjectHandle, GameObjectHandle) = default;
};

class GameObject {
public:
    GameObject(Scene& scene, GameObjectHandle handle, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    GameObjectHandle Handle() const { return _handle; }
    Scene& GetScene() const { return _scene; }
    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }

    bool ActiveSelf() const { return _activeSelf; }
    // Active and every parent active.
    bool ActiveInHierarchy() const;
    void SetActive(bool active) { _activeSelf = active; }
    // True from Scene::Destroy until the end of the frame, when the object goes away.
    bool IsDestroyPending() const { return _destroyPending; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    // First attached component of type T (or derived from it) that is not being destroyed.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (!c->_destroyPending) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    return t;
                }
            }
        }
        return nullptr;
    }
    // Searches this object, then its descendants depth-first.
    template <class T>
    T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (GameObject* child : _transform.Children()) {
            if (T* t = child->GetComponentInChildren<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    bool HasComponentSerial(uint64_t serial) const;

private:
    friend class Scene;
    void Attach(std::unique_ptr<Component> component);

    Scene& _scene;
    GameObjectHandle _handle;
    std::string _name;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _destroyPending = false;
    bool _dead = false; // freed at end of frame; only the scene's bookkeeping still sees it
};

} // namespace Qiluan::Engine
