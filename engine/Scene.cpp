#include "engine/Scene.h"

#include "engine/Camera.h"

#include <algorithm>

namespace Qiluan::Engine {

Scene::Scene(Time& time, Engine* engine)
    : _time(time), _engine(engine), _tasks(time), _mainCamera(std::make_unique<ComponentRef<Camera>>()) {}

Scene::~Scene() {
    // Tear everything down through the normal path so OnDestroy runs and tasks stop.
    for (GameObject* o : _order) {
        // Marking recurses into children, so starting from the parentless objects reaches every
        // tree.
        if (!o->GetTransform().Parent()) {
            MarkDestroy(*o);
        }
    }
    FlushDestroyed();
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    uint32_t index;
    if (!_freeSlots.empty()) {
        // A freed slot had its generation raised, so handles to its former object do not match the
        // new one.
        index = _freeSlots.back();
        _freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    Slot& slot = _slots[index];
    slot.Object =
        std::make_unique<GameObject>(*this, GameObjectHandle{index, slot.Generation}, std::move(name));
    // The object has its own heap allocation, so its address survives growth of _slots. The slot
    // reference would not.
    GameObject& obj = *slot.Object;
    _order.push_back(&obj);
    if (parent) {
        obj.GetTransform().SetParent(parent, false);
    }
    return obj;
}

GameObject* Scene::Get(GameObjectHandle handle) const {
    if (handle.Index >= _slots.size()) {
        return nullptr;
    }
    const Slot& slot = _slots[handle.Index];
    // If the object with handle {3, 1} is freed, slot 3 moves to generation 2 and the old handle
    // yields null, even once the slot is reused.
    if (slot.Generation != handle.Generation || !slot.Object) {
        return nullptr;
    }
    return slot.Object.get();
}

GameObject* Scene::Find(std::string_view name) const {
    for (GameObject* o : _order) {
        if (!o->_destroyPending && o->Name() == name) {
            return o;
        }
    }
    return nullptr;
}

void Scene::MarkDestroy(GameObject& object) {
    // Keeps an object from being queued twice when it is destroyed repeatedly or together with its
    // parent.
    if (object._destroyPending) {
        return;
    }
    object._destroyPending = true;
    _pendingObjects.push_back(object.Handle());
    for (GameObject* child : object.GetTransform().Children()) {
        MarkDestroy(*child);
    }
}

void Scene::Destroy(GameObject& object) {
    MarkDestroy(object);
}

void Scene::Destroy(GameObjectHandle handle) {
    if (GameObject* o = Get(handle)) {
        MarkDestroy(*o);
    }
}

void Scene::Destroy(Component& component) {
    if (component._destroyPending) {
        return;
    }
    component._destroyPending = true;
    // Stores a handle and serial instead of a pointer, because the component may already be gone
    // with its object when the queue is processed.
    _pendingComponents.emplace_back(component.Owner().Handle(), component.Serial());
}

void Scene::DestroyNow(GameObject& object) {
    // Children first, so a parent's OnDestroy still finds them gone consistently.
    const std::vector<GameObject*> children = object.GetTransform().Children();
    // Runs over a copy, since each DestroyNow detaches its child from this object.
    for (GameObject* child : children) {
        child->_destroyPending = true;
        DestroyNow(*child);
    }
    // By index: an OnDestroy may add components to its own object, which reallocates the list.
    for (size_t k = 0; k < object._components.size(); ++k) {
        Component& c = *object._components[k];
        c._destroyPending = true;
        c.OnDestroy();
        // Comes after OnDestroy so that tasks started there under this serial are stopped as well.
        _tasks.StopAllOwnedBy(c.Serial());
    }
    // Children made under the object by those OnDestroy calls go with it, or they would outlive their parent.
    const std::vector<GameObject*> lateChildren = object.GetTransform().Children();
    for (GameObject* child : lateChildren) {
        child->_destroyPending = true;
        DestroyNow(*child);
    }
    object.GetTransform().SetParent(nullptr, false);
    // Only a flag: the memory is kept until FlushDestroyed has finished its rounds.
    object._dead = true;
}

void Scene::FlushDestroyed() {
    // The working lists are members that keep their storage, so a frame in which effects expire allocates
    // nothing.
    std::vector<std::unique_ptr<GameObject>>& graveyard = _graveyard;
    // OnDestroy may destroy more; repeat until nothing is pending (bounded against pathological loops).
    for (int round = 0; round < 64 && (!_pendingObjects.empty() || !_pendingComponents.empty()); ++round) {
        auto& components = _flushComponents;
        components.clear();
        components.swap(_pendingComponents);
        for (auto& entry : components) {
            const auto serial = entry.second; // a plain variable: lambdas capture it on every compiler
            GameObject* obj = Get(entry.first);
            if (!obj) {
                continue;
            }
            auto& list = obj->_components;
            auto it =
                std::find_if(list.begin(), list.end(), [&](const auto& c) { return c->Serial() == serial; });
            if (it == list.end()) {
                continue;
            }
            (*it)->OnDestroy();
            _tasks.StopAllOwnedBy(serial);
            // OnDestroy may have added components; look the entry up again before erasing.
            auto again =
                std::find_if(list.begin(), list.end(), [&](const auto& c) { return c->Serial() == serial; });
            if (again != list.end()) {
                list.erase(again);
            }
        }
        auto& objects = _flushObjects;
        objects.clear();
        objects.swap(_pendingObjects);
        for (GameObjectHandle handle : objects) {
            GameObject* obj = Get(handle);
            if (!obj || obj->_dead) {
                continue;
            }
            DestroyNow(*obj);
        }
        // Free the slots of everything that died in this round.
        for (GameObject* o : _order) {
            if (o->_dead) {
                Slot& slot = _slots[o->Handle().Index];
                if (slot.Object.get() == o) {
                    graveyard.push_back(std::move(slot.Object));
                    ++slot.Generation;
                    _freeSlots.push_back(o->Handle().Index);
                }
            }
        }
        _order.erase(std::remove_if(_order.begin(), _order.end(), [](GameObject* o) { return o->_dead; }),
                     _order.end());
    }
    graveyard.clear();
}

void Scene::RunUpdate(float deltaTime) {
    RunComponentPhase(deltaTime, &Component::Update);
}

void Scene::RunLateUpdate(float deltaTime) {
    RunComponentPhase(deltaTime, &Component::LateUpdate);
}

void Scene::RunComponentPhase(float deltaTime, void (Component::*phase)(float)) {
    const size_t count = _order.size(); // objects made during this phase start next frame
    // The second bound covers a list that shrinks while hooks run.
    for (size_t i = 0; i < count && i < _order.size(); ++i) {
        GameObject* o = _order[i];
        if (o->_destroyPending || !o->ActiveInHierarchy()) {
            continue;
        }
        const size_t n = o->_components.size();
        // Components added by a hook wait for the next phase, and fetching by index each time
        // tolerates a reallocated list.
        for (size_t k = 0; k < n && k < o->_components.size(); ++k) {
            Component* c = o->_components[k].get();
            // Checked again for each component, because an earlier one may have disabled or
            // destroyed this component or its object.
            if (c->_enabled && !c->_destroyPending && !o->_destroyPending && o->ActiveInHierarchy()) {
                (c->*phase)(deltaTime);
            }
        }
    }
}

Camera* Scene::MainCamera() const {
    // Resolves to null once the chosen camera is gone, which leads into the scan below without
    // anyone resetting the reference.
    if (Camera* c = _mainCamera->Get()) {
        return c;
    }
    // No (live) main camera chosen: the first camera in the scene stands in.
    for (GameObject* o : _order) {
        if (!o->_destroyPending && o->ActiveInHierarchy()) {
            if (Camera* c = o->GetComponent<Camera>()) {
                return c;
            }
        }
    }
    return nullptr;
}

void Scene::SetMainCamera(Camera* camera) {
    *_mainCamera = ComponentRef<Camera>(camera);
}

} // namespace Qiluan::Engine
