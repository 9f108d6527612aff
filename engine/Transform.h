// Local position/rotation/scale of a scene object and the world transform it inherits from its parents.
#pragma once

#include "engine/Math.h"

#include <string_view>
#include <vector>

namespace Qiluan::Engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& Owner() const { return _owner; }

    glm::vec3 LocalPosition() const { return _localPosition; }
    glm::quat LocalRotation() const { return _localRotation; }
    glm::vec3 LocalScale() const { return _localScale; }
    glm::vec3 LocalEulerAngles() const { return QuatToEuler(_localRotation); }
    void SetLocalPosition(glm::vec3 p) { _localPosition = p; }
    void SetLocalRotation(glm::quat q) { _localRotation = glm::normalize(q); }
    void SetLocalScale(glm::vec3 s) { _localScale = s; }
    void SetLocalEulerAngles(glm::vec3 eulerDegrees) { _localRotation = EulerToQuat(eulerDegrees); }

    // World-space accessors; setters keep the parent and compute the matching local values.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    glm::vec3 LossyScale() const; // product of local scales up the chain (exact without shear)
    void SetPosition(glm::vec3 world);
    void SetRotation(glm::quat world);
    void SetEulerAngles(glm::vec3 eulerDegrees) { SetRotation(EulerToQuat(eulerDegrees)); }

    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }

    glm::mat4 LocalMatrix() const { return ComposeTrs(_localPosition, _localRotation, _localScale); }
    glm::mat4 LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    glm::vec3 TransformDirection(glm::vec3 localDir) const { return Rotation() * localDir; }

    // Parenting. With `keepWorld` the object stays where it is on screen; otherwise its local values are
    // kept and it moves with the new parent. A null parent makes it a root. Cycles are refused (false).
    Transform* Parent() const;
    bool SetParent(Transform* parent, bool keepWorld = false);
    const std::vector<GameObject*>& Children() const { return _children; }
    size_t ChildCount() const { return _children.size(); }
    Transform* GetChild(size_t index) const;
    Transform* Find(std::string_view childName) const; // direct child by name

private:
    friend class Scene;
    friend class GameObject;
    GameObject& _owner;
    GameObject* _parent = nullptr;
    std::vector<GameObject*> _children;
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
};

} // namespace Qiluan::Engine
