#version 300 es
// qiluan: queue=transparent blend=alpha zwrite=off cull=off
// A drifting mist ribbon. Each ribbon has its own width and height, which also seed its silhouette so
// the six ribbons never look alike while they drift.
layout(location = 0) in vec3 a_Position;

uniform mat4 u_ObjectToWorld;
uniform mat4 u_ViewProj;

out vec2 v_UV;
flat out float v_Seed;
flat out float v_Aspect;

void main() {
    v_UV = a_Position.xy + 0.5;
    float width = length(u_ObjectToWorld[0].xyz);
    float height = length(u_ObjectToWorld[1].xyz);
    v_Seed = width * 1.37 + height * 7.91;
    v_Aspect = width / max(height, 0.001);
    gl_Position = u_ViewProj * u_ObjectToWorld * vec4(a_Position, 1.0);
}
