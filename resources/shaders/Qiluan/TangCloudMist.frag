#version 300 es
// qiluan: queue=transparent blend=alpha zwrite=off cull=off
// A soft ribbon of mist: flat underneath, billowing on top, fading out at both ends. Tinted by _Color,
// whose alpha scales the whole ribbon's opacity, so the sky always shows through.
// qiluan-default: _Color 0.95 0.72 0.56 0.16
precision highp float;

in vec2 v_UV;
flat in float v_Seed;
flat in float v_Aspect;
out vec4 o_Color;

uniform vec4 _Color;
uniform vec4 u_Time;

float Hash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = Hash(i);
    float b = Hash(i + vec2(1.0, 0.0));
    float c = Hash(i + vec2(0.0, 1.0));
    float d = Hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

float Fbm(vec2 p) {
    float sum = 0.0;
    float amp = 0.5;
    for (int i = 0; i < 4; ++i) {
        sum += amp * Noise(p);
        p = p * 2.07 + vec2(5.3, 1.7);
        amp *= 0.5;
    }
    return sum;
}

void main() {
    float x = v_UV.x * 2.0 - 1.0; // -1 .. 1 along the ribbon
    float y = v_UV.y;             //  0 .. 1 bottom to top
    float t = u_Time.x * 0.05;

    // Billows along the top edge, a few per ribbon whatever its length.
    float along = x * v_Aspect * 0.55;
    // Two octaves only: the silhouette stays soft, the finer grain would read as noise.
    vec2 q = vec2(along + v_Seed, v_Seed * 0.37 + t);
    float billow = 0.65 * Noise(q) + 0.35 * Noise(q * 2.1 + 3.7);
    float topEdge = 0.45 + 0.45 * billow + 0.08 * sin(along * 2.3 + v_Seed);
    float bottom = smoothstep(0.0, 0.28, y);
    float top = 1.0 - smoothstep(topEdge - 0.4, topEdge, y);
    float ends = 1.0 - smoothstep(0.45, 1.0, abs(x));

    // Wisps inside the body.
    float wisp = 0.7 + 0.45 * Fbm(vec2(along * 1.2 - t * 1.7, y * 1.5 + v_Seed));
    float density = bottom * top * ends * wisp;

    // The upper side catches the light; the underside is a touch darker.
    vec3 col = _Color.rgb * (0.82 + 0.34 * smoothstep(0.1, 0.8, y));
    col = mix(col, vec3(1.0, 0.97, 0.92), 0.18 * smoothstep(0.35, 0.9, y) * top);
    o_Color = vec4(col, clamp(_Color.a * density * 1.5, 0.0, 1.0));
}
