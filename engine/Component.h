// Base of behaviour attached to scene objects: Awake/Update/LateUpdate/OnDestroy hooks and owned tasks.
#pragma once

#include "engine/Task.h"

#include <cstdint>

namespace Qiluan::Engine {

class Engine;
class GameObject;
class Scene;
class Transform;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // Called once, right after the component is attached (the owner is valid from here on).
    virtual void Awake() {}
    // Per frame while the component is enabled and its object active in the hierarchy.
    virtual void Update(float /*deltaTime*/) {}
    virtual void LateUpdate(float /*deltaTime*/) {}
    // At end-of-frame destruction of the component or its object, before its tasks are stopped.
    virtual void OnDestroy() {}

    GameObject& Owner() const { return *_owner; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    // The engine services (time, input, resources, shaders, settings, …); null for a bare Scene.
    Engine* GetEngine() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled) { _enabled = enabled; }
    bool IsActiveAndEnabled() const;
    // Unique for the process; what ComponentRef uses to notice a destroyed component.
    uint64_t Serial() const { return _serial; }
    // Destroyed this frame: still in memory until the frame ends, but no longer part of the scene.
    bool IsDestroyPending() const { return _destroyPending; }

    // Tasks owned by this component: the first step runs inside StartTask; all stop when it is destroyed.
    TaskHandle StartTask(Task task);
    void StopTask(TaskHandle handle);
    void StopAllTasks();
    bool IsTaskRunning(TaskHandle handle) const;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* _owner = nullptr;
    uint64_t _serial = 0;
    bool _enabled = true;
    bool _destroyPending = false;
};

} // namespace Qiluan::Engine
