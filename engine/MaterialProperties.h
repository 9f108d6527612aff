// Named shader properties (float, colour, vector, texture): the store behind materials and property blocks.
#pragma once

#include "engine/Math.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Engine {

class Texture;

enum class PropertyKind { Float, Color, Vector, Texture };

struct MaterialProperty {
    std::string Name;
    PropertyKind Kind = PropertyKind::Float;
    glm::vec4 Value{0.0f}; // Float uses Value.x
    std::shared_ptr<Texture> Tex;
};

class PropertyStore {
public:
    void SetFloat(std::string_view name, float value);
    void SetColor(std::string_view name, Color value);
    void SetVector(std::string_view name, glm::vec4 value);
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);

    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    Color GetColor(std::string_view name, Color fallback = Color(1.0f)) const;
    glm::vec4 GetVector(std::string_view name, glm::vec4 fallback = glm::vec4(0.0f)) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;

    bool Has(std::string_view name) const { return FindProperty(name) != nullptr; }
    const MaterialProperty* FindProperty(std::string_view name) const;
    const std::vector<MaterialProperty>& All() const { return _props; }
    bool Empty() const { return _props.empty(); }
    void Clear() {
        _props.clear();
        ++_version;
    }
    // Changes on every write, so renderers can tell whether uniforms need re-sending.
    uint64_t Version() const { return _version; }

private:
    MaterialProperty& Slot(std::string_view name, PropertyKind kind);
    std::vector<MaterialProperty> _props;
    uint64_t _version = 1;
};

// Per-renderer overrides: values here replace the shared material's values for one renderer only.
class PropertyBlock : public PropertyStore {};

} // namespace Qiluan::Engine
