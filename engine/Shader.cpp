#include "engine/Shader.h"

#include <sstream>

namespace Qiluan::Engine {

Shader::Shader(std::string name, std::string vertexSource, std::string fragmentSource, ShaderState state)
    : _name(std::move(name)), _vertex(std::move(vertexSource)), _fragment(std::move(fragmentSource)),
      _state(state) {
    // Reads the members, because the parameters have been moved from by now. Vertex defaults come
    // first, and a name declared in both sources appears twice in the list.
    _defaults = ParseDefaults(_vertex);
    for (auto& d : ParseDefaults(_fragment)) {
        _defaults.push_back(std::move(d));
    }
}

std::vector<std::pair<std::string, glm::vec4>> Shader::ParseDefaults(const std::string& source) {
    std::vector<std::pair<std::string, glm::vec4>> out;
    std::istringstream lines(source);
    std::string line;
    const std::string tag = "// qiluan-default:";
    while (std::getline(lines, line)) {
        const auto at = line.find(tag);
        if (at == std::string::npos) {
            continue;
        }
        std::istringstream words(line.substr(at + tag.size()));
        std::string name;
        if (!(words >> name)) {
            continue;
        }
        glm::vec4 v(0.0f);
        // Stops at the first word that isn't a number: "_Color 1 0.5" gives (1, 0.5, 0, 0).
        for (int i = 0; i < 4 && (words >> v[i]); ++i) {
        }
        out.emplace_back(name, v);
    }
    return out;
}

ShaderState Shader::ParseState(const std::string& source) {
    ShaderState state;
    bool queueGiven = false;
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        const auto tag = line.find("// qiluan:");
        if (tag == std::string::npos) {
            continue;
        }
        std::istringstream words(line.substr(tag + 10));
        std::string word;
        while (words >> word) {
            const auto eq = word.find('=');
            if (eq == std::string::npos) {
                continue;
            }
            const std::string key = word.substr(0, eq);
            const std::string value = word.substr(eq + 1);
            if (key == "queue") {
                queueGiven = true;
                if (value == "background") {
                    state.Queue = RenderQueue::Background;
                } else if (value == "geometry") {
                    state.Queue = RenderQueue::Geometry;
                } else if (value == "transparent") {
                    state.Queue = RenderQueue::Transparent;
                } else if (value == "overlay") {
                    state.Queue = RenderQueue::Overlay;
                } else {
                    try {
                        state.Queue = std::stoi(value);
                    } catch (...) {
                        queueGiven = false;
                    }
                }
            } else if (key == "blend") {
                state.Blend = value == "alpha"           ? BlendMode::Alpha
                              : value == "additive"      ? BlendMode::Additive
                              : value == "premultiplied" ? BlendMode::Premultiplied
                                                         : BlendMode::Opaque;
            } else if (key == "cull") {
                state.Cull = value == "off"     ? CullMode::Off
                             : value == "front" ? CullMode::Front
                                                : CullMode::Back;
            } else if (key == "zwrite") {
                state.ZWrite = value != "off";
            } else if (key == "ztest") {
                state.ZTest = value != "off";
            } else if (key == "batch") {
                state.TintBatching = value == "tint";
            }
        }
    }
    // A blended shader without an explicit queue belongs with the transparent pass.
    if (!queueGiven && state.Blend != BlendMode::Opaque) {
        state.Queue = RenderQueue::Transparent;
    }
    return state;
}

} // namespace Qiluan::Engine
