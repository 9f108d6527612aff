/*
 * Works out world placement by walking up the parent chain on each call. Only local values are
 * stored, so a change to a parent shows in its children at once, and the cost grows with depth.
 * The world setters go the other way and turn a world value into a local one through the parent's
 * inverse. SetParent keeps both ends of a link in step: _parent here and the _children list there.
 */
#include "engine/Transform.h"

#include "engine/GameObject.h"

#include <algorithm>

namespace Qiluan::Engine {

Transform* Transform::Parent() const {
    return _parent ? &_parent->GetTransform() : nullptr;
}

glm::mat4 Transform::LocalToWorld() const {
    const glm::mat4 local = LocalMatrix();
    return _parent ? _parent->GetTransform().LocalToWorld() * local : local;
}

glm::mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

glm::vec3 Transform::Position() const {
    return _parent ? glm::vec3(_parent->GetTransform().LocalToWorld() * glm::vec4(_localPosition, 1.0f))
                   : _localPosition;
}

glm::quat Transform::Rotation() const {
    return _parent ? glm::normalize(_parent->GetTransform().Rotation() * _localRotation) : _localRotation;
}

glm::vec3 Transform::LossyScale() const {
    return _parent ? _parent->GetTransform().LossyScale() * _localScale : _localScale;
}

void Transform::SetPosition(glm::vec3 world) {
    _localPosition =
        _parent ? glm::vec3(_parent->GetTransform().WorldToLocal() * glm::vec4(world, 1.0f)) : world;
}

void Transform::SetRotation(glm::quat world) {
    // Undoes the parent's rotation, so that Rotation(), which puts it in front again, returns the
    // requested one.
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->GetTransform().Rotation()) * world)
                             : glm::normalize(world);
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

Transform* Transform::GetChild(size_t index) const {
    return index < _children.size() ? &_children[index]->GetTransform() : nullptr;
}

Transform* Transform::Find(std::string_view childName) const {
    for (GameObject* c : _children) {
        if (c->Name() == childName) {
            return &c->GetTransform();
        }
    }
    return nullptr;
}

bool Transform::SetParent(Transform* parent, bool keepWorld) {
    GameObject* newParent = parent ? &parent->Owner() : nullptr;
    if (newParent == _parent) {
        return true;
    }
    // Walks from the new parent up to the root, starting with the new parent itself, so an object
    // cannot become its own child either.
    for (GameObject* p = newParent; p; p = p->GetTransform()._parent) {
        if (p == &_owner) {
            return false; // would make a cycle
        }
    }
    // Read before relinking, because these getters go through _parent and would answer for the new
    // parent afterwards.
    const glm::vec3 worldPos = Position();
    const glm::quat worldRot = Rotation();
    const glm::vec3 worldScale = LossyScale();
    if (_parent) {
        auto& siblings = _parent->GetTransform()._children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &_owner), siblings.end());
    }
    _parent = newParent;
    if (_parent) {
        _parent->GetTransform()._children.push_back(&_owner);
    }
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 ps = _parent ? _parent->GetTransform().LossyScale() : glm::vec3(1.0f);
        // Divides the new parent's scale out per axis: world scale 6 under a parent of 2 becomes 3
        // locally. An axis where the parent is 0 gets 0, which avoids a division by zero.
        _localScale =
            glm::vec3(ps.x != 0 ? worldScale.x / ps.x : 0.0f, ps.y != 0 ? worldScale.y / ps.y : 0.0f,
                      ps.z != 0 ? worldScale.z / ps.z : 0.0f);
    }
    return true;
}

} // namespace Qiluan::Engine
