/*
 * Finds shaders by name, loading a .vert and .frag pair on first use and answering from a cache
 * afterwards. Add puts shaders built from source into the same cache, so Find returns them without
 * looking for files.
 */
#include "engine/ShaderRegistry.h"

#include "engine/Log.h"
#include "engine/Resources.h"

namespace Qiluan::Engine {

ShaderRegistry::ShaderRegistry(const Resources& resources, const Log& log)
    : _resources(resources), _log(log) {}

std::shared_ptr<Shader> ShaderRegistry::Find(std::string_view name) {
    if (auto it = _cache.find(name); it != _cache.end()) {
        return it->second;
    }
    std::shared_ptr<Shader> shader;
    const std::string base = "shaders/" + std::string(name);
    const auto vertPath = _resources.Find(base, {".vert"});
    const auto fragPath = _resources.Find(base, {".frag"});
    if (vertPath && fragPath) {
        auto vert = ReadTextFile(*vertPath);
        auto frag = ReadTextFile(*fragPath);
        if (vert && frag) {
            // Render state comes from the fragment source alone; state lines in the vertex source
            // have no effect.
            ShaderState state = Shader::ParseState(*frag);
            shader = std::make_shared<Shader>(std::string(name), std::move(*vert), std::move(*frag), state);
        }
    } else if (vertPath || fragPath) {
        _log.Warning("[Engine] shader '" + std::string(name) + "' lacks its " +
                     (vertPath ? ".frag" : ".vert") + " file");
    }
    // Failures are stored as null too, so the files aren't searched for again and the warning
    // appears once per name. Only Add can replace such an entry.
    _cache.emplace(std::string(name), shader);
    return shader;
}

std::shared_ptr<Shader> ShaderRegistry::Add(std::string name, std::string vertexSource,
                                            std::string fragmentSource) {
    ShaderState state = Shader::ParseState(fragmentSource);
    auto shader = std::make_shared<Shader>(name, std::move(vertexSource), std::move(fragmentSource), state);
    // Overwrites an existing entry; whoever still holds the old shader keeps it alive through the
    // shared pointer.
    _cache[std::move(name)] = shader;
    return shader;
}

} // namespace Qiluan::Engine
