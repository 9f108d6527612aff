/*
 * Gives a component access to its object, scene and engine, and runs its tasks through the scene's
 * task runner. Nothing is cached: each lookup goes through _owner, which GameObject::Attach sets
 * just before Awake, so the accessors and task calls must not be used in a component's
 * constructor. Tasks are tagged with the component's serial, which is how StopAllTasks finds them
 * again.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace Qiluan::Engine {

Transform& Component::GetTransform() const {
    return _owner->GetTransform();
}
Scene& Component::GetScene() const {
    return _owner->GetScene();
}
Engine* Component::GetEngine() const {
    return _owner->GetScene().GetEngine();
}

bool Component::IsActiveAndEnabled() const {
    // Tests _owner first, so unlike the accessors above this can be asked of a component that is
    // not attached yet.
    return _enabled && _owner && _owner->ActiveInHierarchy();
}

TaskHandle Component::StartTask(Task task) {
    if (_destroyPending) {
        return {}; // a component on its way out starts nothing new
    }
    // Ownership is recorded as the serial, not a pointer, so the serial must be assigned before
    // the first task starts.
    return GetScene().Tasks().Start(std::move(task), _serial);
}

void Component::StopTask(TaskHandle handle) {
    // Goes by the handle alone; the serial plays no part here, unlike in StopAllTasks.
    GetScene().Tasks().Stop(handle);
}
void Component::StopAllTasks() {
    GetScene().Tasks().StopAllOwnedBy(_serial);
}
bool Component::IsTaskRunning(TaskHandle handle) const {
    return GetScene().Tasks().IsRunning(handle);
}

} // namespace Qiluan::Engine
