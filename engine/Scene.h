// Owns the scene objects of the game: creation, lookup by handle or name, deferred destruction, the frame's
// update phases, and the tasks of its components.
#pragma once

#include "engine/GameObject.h"
#include "engine/TaskScheduler.h"
#include "engine/Time.h"

#include <glm/vec2.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Engine {

class Camera;
class Engine;

// Weak reference to a component: Get() returns null once the component or its object is destroyed.
template <class T>
class ComponentRef {
public:
    ComponentRef() = default;
    ComponentRef(T* component); // NOLINT: implicit from a live component, like a pointer
    T* Get() const;
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = ComponentRef(); }

private:
    Scene* _scene = nullptr;
    GameObjectHandle _object;
    uint64_t _serial = 0;
    T* _ptr = nullptr;
};

class Scene {
public:
    explicit Scene(Time& time, Engine* engine = nullptr);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Null when the handle is null or its object has been destroyed (at end of a frame).
    GameObject* Get(GameObjectHandle handle) const;
    bool IsAlive(GameObjectHandle handle) const { return Get(handle) != nullptr; }
    // First live root-or-child object with that name, in creation order.
    GameObject* Find(std::string_view name) const;

    // Marks the object and all its descendants for destruction at the end of this frame.
    void Destroy(GameObject& object);
    void Destroy(GameObjectHandle handle);
    // Removes one component at the end of this frame.
    void Destroy(Component& component);
    // End-of-frame step: runs OnDestroy, stops owned tasks, frees the objects. Also callable by tests.
    void FlushDestroyed();

    // The frame's update phases, in the order the app calls them.
    void RunUpdate(float deltaTime);
    void RunTasks() { _tasks.Step(); }
    void RunLateUpdate(float deltaTime);

    // Live objects in creation order (pending-destroy ones included until the frame ends).
    const std::vector<GameObject*>& Objects() const { return _order; }
    size_t ObjectCount() const { return _order.size(); }

    Camera* MainCamera() const;
    void SetMainCamera(Camera* camera);

    // Drawable size in pixels, kept current by the app; cameras derive their aspect from it.
    glm::ivec2 ScreenSize() const { return _screenSize; }
    void SetScreenSize(glm::ivec2 size) { _screenSize = size; }

    Time& GetTime() const { return _time; }
    TaskScheduler& Tasks() { return _tasks; }
    Engine* GetEngine() const { return _engine; }

private:
    // Calls one per-frame hook on every enabled component of every active object, in creation order.
    void RunComponentPhase(float deltaTime, void (Component::*phase)(float));
    struct Slot {
        std::unique_ptr<GameObject> Object;
        uint32_t Generation = 1;
    };
    void MarkDestroy(GameObject& object);
    void DestroyNow(GameObject& object);

    Time& _time;
    Engine* _engine;
    TaskScheduler _tasks;
    std::vector<Slot> _slots;
    std::vector<uint32_t> _freeSlots;
    std::vector<GameObject*> _order;
    std::vector<GameObjectHandle> _pendingObjects;
    std::vector<std::pair<GameObjectHandle, uint64_t>> _pendingComponents;
    std::vector<GameObjectHandle> _flushObjects;
    std::vector<std::pair<GameObjectHandle, uint64_t>> _flushComponents;
    std::vector<std::unique_ptr<GameObject>> _graveyard;
    std::unique_ptr<ComponentRef<Camera>> _mainCamera;
    glm::ivec2 _screenSize{540, 960};
};

template <class T>
ComponentRef<T>::ComponentRef(T* component) {
    if (component) {
        _scene = &component->GetScene();
        _object = component->Owner().Handle();
        _serial = component->Serial();
        _ptr = component;
    }
}

template <class T>
T* ComponentRef<T>::Get() const {
    if (!_scene) {
        return nullptr;
    }
    GameObject* obj = _scene->Get(_object);
    if (!obj || !obj->HasComponentSerial(_serial)) {
        return nullptr;
    }
    return _ptr;
}

} // namespace Qiluan::Engine
