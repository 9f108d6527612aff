// Shader lookup by name: "Qiluan/TangArchitecture" is resources/shaders/Qiluan/TangArchitecture.vert + .frag.
#pragma once

#include "engine/Shader.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Qiluan::Engine {

class Log;
class Resources;

// Vertex inputs every shader may declare: location 0 a_Position (vec3), 1 a_Normal (vec3), 2 a_Color (vec4),
// 3 a_UV (vec2). Uniforms set by the renderer: u_ObjectToWorld (mat4), u_NormalMatrix (mat3: world normals),
// u_ViewProj (mat4), u_View (mat4), u_CameraForward (vec3), u_Time (vec4: game time, real time, delta,
// frame), u_ScreenSize (vec2, pixels), u_LightDir (vec3, towards the light). Every material property is the
// uniform of the same name ("_Color" -> uniform _Color; textures are sampler2D).
class ShaderRegistry {
public:
    static constexpr std::string_view DefaultSprite =
        "Engine/Sprite"; // unlit, alpha-blended, _MainTex * _Color
    static constexpr std::string_view DefaultDiffuse =
        "Engine/Diffuse";                                         // lit by one directional light, _Color
    static constexpr std::string_view Overlay = "Engine/Overlay"; // screen-space quads of the UI pass

    ShaderRegistry(const Resources& resources, const Log& log);

    // Null when neither shader file exists (or one of the pair is missing); the answer is cached either way.
    std::shared_ptr<Shader> Find(std::string_view name);
    // Registers (or replaces) a shader from source, e.g. for tests or shaders generated in code.
    std::shared_ptr<Shader> Add(std::string name, std::string vertexSource, std::string fragmentSource);

private:
    const Resources& _resources;
    const Log& _log;
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> _cache;
};

} // namespace Qiluan::Engine
