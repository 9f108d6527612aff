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
uniform vec4 u_Time; // x: game time in seconds

// Per renderer: glow of lanterns, gates, halo and sparks; _PulseSpeed 0 keeps it steady. Worked out here
// and passed on flat, because these change from draw to draw and a software rasteriser re-records
// fragment constants for every screen tile a draw touches, vertex constants only once.
uniform vec4 _EmissionColor;
uniform float _EmissionStrength;
uniform float _PulseSpeed;

out vec3 v_WorldPos;
out vec3 v_WorldNormal;
out vec4 v_Color;
flat out vec3 v_Glow;

void main() {
    vec4 world = u_ObjectToWorld * vec4(a_Position, 1.0);
    v_WorldPos = world.xyz;
    // Squashed objects (the seam sparks) keep true face directions through the inverse transpose.
    v_WorldNormal = u_NormalMatrix * a_Normal;
    v_Color = a_Color;
    float pulse = _PulseSpeed != 0.0 ? 0.72 + 0.28 * sin(u_Time.x * _PulseSpeed * 3.14159265) : 1.0;
    v_Glow = clamp(_EmissionColor.rgb * max(_EmissionStrength, 0.0) * pulse, 0.0, 1.0);
    gl_Position = u_ViewProj * world;
}
