#version 300 es
// Default diffuse: one directional light plus ambient; vertex alpha darkens like ambient occlusion.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in vec2 a_UV;
uniform mat4 u_ObjectToWorld;
uniform mat3 u_NormalMatrix;
uniform mat4 u_ViewProj;
// Properties a renderer may override live in this stage and reach the pixels as flat varyings: a software
// rasteriser re-records fragment constants for every screen tile a draw touches, vertex constants once.
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform float _EmissionStrength;
out vec3 v_Normal;
out vec4 v_Color;
out vec2 v_UV;
flat out vec4 v_Tint;
flat out vec3 v_Emission;
void main() {
    v_Normal = u_NormalMatrix * a_Normal;
    v_Color = a_Color;
    v_UV = a_UV;
    v_Tint = _Color;
    v_Emission = _EmissionColor.rgb * _EmissionStrength;
    gl_Position = u_ViewProj * u_ObjectToWorld * vec4(a_Position, 1.0);
}
