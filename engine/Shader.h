// Shaders by name: GLSL ES 3.00 vertex/fragment pairs plus the render state they declare.
#pragma once

#include "engine/GpuCache.h"

#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Qiluan::Engine {

enum class BlendMode { Opaque, Alpha, Additive, Premultiplied };
enum class CullMode { Back, Front, Off };

// Queues as numbers: below 2500 draws opaque (front to back by state), from 2500 transparent (back to front).
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
inline constexpr int FirstTransparent = 2500;
} // namespace RenderQueue

struct ShaderState {
    int Queue = RenderQueue::Geometry;
    BlendMode Blend = BlendMode::Opaque;
    CullMode Cull = CullMode::Back;
    bool ZWrite = true;
    bool ZTest = true;
    // "batch=tint": the output is multiplied by _Color and the vertex colour alike and the vertex stage uses
    // no per-object value but u_ObjectToWorld, so small meshes drawn one after another may be merged into one
    // draw with each one's _Color folded into its vertex colours.
    bool TintBatching = false;
};

class Shader {
public:
    Shader(std::string name, std::string vertexSource, std::string fragmentSource, ShaderState state);

    const std::string& Name() const { return _name; }
    const std::string& VertexSource() const { return _vertex; }
    const std::string& FragmentSource() const { return _fragment; }
    const ShaderState& State() const { return _state; }
    // Values a material property takes when the material does not set it, from source lines
    // "// qiluan-default: _Color 1 1 1 1" (one to four numbers; missing components are 0). Others default to
    // 0.
    const std::vector<std::pair<std::string, glm::vec4>>& Defaults() const { return _defaults; }
    static std::vector<std::pair<std::string, glm::vec4>> ParseDefaults(const std::string& source);
    // Parses the state lines of a source file: "// qiluan: queue=transparent blend=alpha zwrite=off cull=off"
    // (queue also takes a number; blend: opaque|alpha|additive|premultiplied; cull: back|front|off;
    // batch: tint|off).
    static ShaderState ParseState(const std::string& source);

    GpuCache& Gpu() const { return _gpu; }

private:
    std::string _name;
    std::string _vertex;
    std::string _fragment;
    ShaderState _state;
    std::vector<std::pair<std::string, glm::vec4>> _defaults;
    mutable GpuCache _gpu;
};

} // namespace Qiluan::Engine
