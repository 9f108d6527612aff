/*
 * Keeps properties in a small vector searched linearly by name. Setters go through Slot, which
 * finds or appends the entry and bumps the version; getters go through FindProperty and return the
 * fallback when the name is absent or the kind does not fit.
 */
#include "engine/MaterialProperties.h"

#include "engine/Texture.h"

namespace Qiluan::Engine {

const MaterialProperty* PropertyStore::FindProperty(std::string_view name) const {
    for (const auto& p : _props) {
        if (p.Name == name) {
            return &p;
        }
    }
    return nullptr;
}

// Names stay unique because an existing entry is reused, even when its kind changes. The returned
// reference lasts only until the vector next grows, so callers fill it in at once. The version
// rises even if the new value equals the old one.
MaterialProperty& PropertyStore::Slot(std::string_view name, PropertyKind kind) {
    ++_version;
    for (auto& p : _props) {
        if (p.Name == name) {
            p.Kind = kind;
            return p;
        }
    }
    _props.push_back(MaterialProperty{std::string(name), kind, glm::vec4(0.0f), nullptr});
    return _props.back();
}

void PropertyStore::SetFloat(std::string_view name, float value) {
    MaterialProperty& p = Slot(name, PropertyKind::Float);
    p.Value = glm::vec4(value, 0.0f, 0.0f, 0.0f);
    p.Tex.reset();
}

void PropertyStore::SetColor(std::string_view name, Color value) {
    MaterialProperty& p = Slot(name, PropertyKind::Color);
    p.Value = value;
    p.Tex.reset();
}

void PropertyStore::SetVector(std::string_view name, glm::vec4 value) {
    MaterialProperty& p = Slot(name, PropertyKind::Vector);
    p.Value = value;
    p.Tex.reset();
}

void PropertyStore::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    MaterialProperty& p = Slot(name, PropertyKind::Texture);
    p.Tex = std::move(texture);
}

float PropertyStore::GetFloat(std::string_view name, float fallback) const {
    const MaterialProperty* p = FindProperty(name);
    // Non-texture kinds share Value, so reading a colour (0.2, 0.5, 1, 1) as a float gives 0.2.
    return p && p->Kind != PropertyKind::Texture ? p->Value.x : fallback;
}

Color PropertyStore::GetColor(std::string_view name, Color fallback) const {
    const MaterialProperty* p = FindProperty(name);
    return p && p->Kind != PropertyKind::Texture ? p->Value : fallback;
}

glm::vec4 PropertyStore::GetVector(std::string_view name, glm::vec4 fallback) const {
    const MaterialProperty* p = FindProperty(name);
    return p && p->Kind != PropertyKind::Texture ? p->Value : fallback;
}

std::shared_ptr<Texture> PropertyStore::GetTexture(std::string_view name) const {
    const MaterialProperty* p = FindProperty(name);
    // A texture property set to null also returns null; Has tells it apart from a missing one.
    return p && p->Kind == PropertyKind::Texture ? p->Tex : nullptr;
}

} // namespace Qiluan::Engine
