#version 300 es
// qiluan: queue=background zwrite=off cull=off
// Full-screen sky quad parented to the camera. Its 1 × 1 corners give the screen coordinates directly,
// so the sky needs no texture coordinates from the mesh.
layout(location = 0) in vec3 a_Position;

uniform mat4 u_ObjectToWorld;
uniform mat4 u_ViewProj;

out vec2 v_UV;

void main() {
    v_UV = a_Position.xy + 0.5;
    gl_Position = u_ViewProj * u_ObjectToWorld * vec4(a_Position, 1.0);
}
