// A shader plus its property values; copyable, so variants can be made from a template material.
#pragma once

#include "engine/InstanceCounter.h"
#include "engine/MaterialProperties.h"
#include "engine/Shader.h"

#include <memory>
#include <string>

namespace Qiluan::Engine {

class Material : public PropertyStore {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    Material(const Material& other);
    Material& operator=(const Material& other);
    static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader);
    // A new material with the same shader and a copy of every property value.
    static std::shared_ptr<Material> CopyOf(const Material& source);

    std::string Name;
    const std::shared_ptr<Shader>& GetShader() const { return _shader; }
    void SetShader(std::shared_ptr<Shader> shader) { _shader = std::move(shader); }

    // The shader's queue unless overridden (-1 = use the shader's).
    int RenderQueueValue() const;
    void SetRenderQueue(int queue) { _queueOverride = queue; }

    // Convenience for the two properties nearly every shader has.
    void SetMainColor(Color c) { SetColor("_Color", c); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    // Process-unique identity used to sort draws by material.
    uint64_t Id() const { return _id; }
    // Materials alive in the process (leak checks).
    static int64_t LiveCount() { return InstanceCounter<Material>::Live(); }

private:
    std::shared_ptr<Shader> _shader;
    int _queueOverride = -1;
    uint64_t _id;
    InstanceCounter<Material> _live;
};

} // namespace Qiluan::Engine
