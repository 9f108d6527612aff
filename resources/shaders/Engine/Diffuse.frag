#version 300 es
// qiluan: queue=geometry blend=opaque
// qiluan-default: _Color 1 1 1 1
// qiluan-default: _Ambient 0.45
precision mediump float;
in vec3 v_Normal;
in vec4 v_Color;
in vec2 v_UV;
flat in vec4 v_Tint;
flat in vec3 v_Emission;
uniform sampler2D _MainTex;
uniform float _Ambient;
uniform vec3 u_LightDir;
out vec4 o_Color;
void main() {
    vec3 n = normalize(v_Normal);
    float lambert = max(dot(n, u_LightDir), 0.0);
    vec4 albedo = texture(_MainTex, v_UV) * v_Tint;
    vec3 lit = albedo.rgb * v_Color.rgb * v_Color.a * (_Ambient + (1.0 - _Ambient) * lambert);
    lit += v_Emission;
    o_Color = vec4(lit, 1.0);
}
