/*
 * Pairs a shader with property values and gives each material object its own id from a
 * process-wide counter. Construction and copying both draw a new id, while assignment changes the
 * contents and keeps the id.
 */
#include "engine/Material.h"

#include <atomic>

namespace Qiluan::Engine {

namespace {
// Atomic, so materials constructed on different threads still get distinct ids.
std::atomic<uint64_t> g_nextMaterialId{1};
}

Material::Material(std::shared_ptr<Shader> shader) : _shader(std::move(shader)), _id(g_nextMaterialId++) {}

Material::Material(const Material& other)
    : PropertyStore(other), Name(other.Name), _shader(other._shader), _queueOverride(other._queueOverride),
      _id(g_nextMaterialId++) {}

// _id is left out on purpose: the target stays the same object for anything that sorts by id.
Material& Material::operator=(const Material& other) {
    if (this != &other) {
        PropertyStore::operator=(other);
        Name = other.Name;
        _shader = other._shader;
        _queueOverride = other._queueOverride;
    }
    return *this;
}

std::shared_ptr<Material> Material::Create(std::shared_ptr<Shader> shader) {
    return std::make_shared<Material>(std::move(shader));
}

std::shared_ptr<Material> Material::CopyOf(const Material& source) {
    return std::make_shared<Material>(source);
}

int Material::RenderQueueValue() const {
    // Any negative override defers to the shader; 0 is a real queue value.
    if (_queueOverride >= 0) {
        return _queueOverride;
    }
    return _shader ? _shader->State().Queue : RenderQueue::Geometry;
}

} // namespace Qiluan::Engine
