#version 300 es
// qiluan: queue=geometry blend=opaque cull=back
// Flat-shaded palace architecture. Vertex RGB is the face colour, vertex alpha the baked AO factor
// (never a transparency). Everything else is decided per pixel from the world-space face normal.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Color;

uniform mat4 u_ObjectToWorld;
uniform mat3 u_NormalMatrix; // inverse transpose of the object's rotation-scale
uniform mat4 u_ViewProj;

out vec3 v_WorldPos;
out vec3 v_WorldNormal;
out vec4 v_Color;

void main() {
    vec4 world = u_ObjectToWorld * vec4(a_Position, 1.0);
    v_WorldPos = world.xyz;
    // Squashed objects (the seam sparks) keep true face directions through the inverse transpose.
    v_WorldNormal = u_NormalMatrix * a_Normal;
    v_Color = a_Color;
    gl_Position = u_ViewProj * world;
}
