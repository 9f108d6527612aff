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
        std::string error;
        auto vert = ReadTextFile(*vertPath, &error);
        auto frag = vert ? ReadTextFile(*fragPath, &error) : std::nullopt;
        if (vert && frag && !vert->empty() && !frag->empty()) {
            ShaderState state = Shader::ParseState(*frag);
            shader = std::make_shared<Shader>(std::string(name), std::move(*vert), std::move(*frag), state);
        } else {
            // An empty or unreadable shader would draw nothing: say which file, once (the cache remembers
            // the miss), and let the caller's fallback take over.
            if (error.empty()) {
                error = (vert && vert->empty() ? vertPath : fragPath)->string() + " is empty";
            }
            _log.Warning("[Engine] shader '" + std::string(name) + "' unusable: " + error);
        }
    } else if (!vertPath && !fragPath) {
        for (const auto& root : _resources.Roots()) {
            for (const char* ext : {".vert", ".frag"}) {
                std::error_code ec;
                const auto candidate = root / (base + ext);
                if (std::filesystem::exists(candidate, ec) &&
                    !std::filesystem::is_regular_file(candidate, ec)) {
                    _log.Warning("[Engine] shader '" + std::string(name) +
                                 "' unusable: " + candidate.string() + " is not a regular file");
                    _cache.emplace(std::string(name), shader);
                    return shader;
                }
            }
        }
    } else if (vertPath || fragPath) {
        _log.Warning("[Engine] shader '" + std::string(name) + "' lacks its " +
                     (vertPath ? ".frag" : ".vert") + " file");
    }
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
