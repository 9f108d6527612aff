#version 300 es
// Default unlit sprite: textured, tinted, alpha-blended, both sides visible.
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in vec2 a_UV;
uniform mat4 u_ObjectToWorld;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * u_ObjectToWorld * vec4(a_Position, 1.0);
}
