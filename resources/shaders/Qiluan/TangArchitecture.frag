#version 300 es
// qiluan: queue=geometry blend=opaque cull=back
// A Tang palace at dusk: warm lit tops, cool shadowed sides, baked AO in the recesses, gold trim that
// catches the low sun, and a mist band that swallows the lower reaches of the substructures.
// Defaults are what a world with an unreadable palette would get, so a bare material still looks right.
// qiluan-default: _TopColor 1 0.97 0.92 1
// qiluan-default: _LeftColor 0.95 0.79 0.70 1
// qiluan-default: _RightColor 0.476 0.385 0.595 1
// qiluan-default: _BottomColor 0.18 0.14 0.26 1
// qiluan-default: _GradientTint 0.216 0.216 0.405 1
// qiluan-default: _GoldLineColor 0.93 0.76 0.40 1
// qiluan-default: _FogColor 0.80 0.52 0.44 1
// qiluan-default: _FogBottomY -7.8
// qiluan-default: _FogTopY 0.5
// qiluan-default: _FogAmount 0.94
precision highp float;

in vec3 v_WorldPos;
in vec3 v_WorldNormal;
in vec4 v_Color;
out vec4 o_Color;

// Face tints. The isometric camera looks along (1, -1, 1), so it sees +y faces on top, -x faces on the
// left of the screen and -z faces on the right; mirrored faces take the same tints.
uniform vec4 _TopColor;
uniform vec4 _LeftColor;
uniform vec4 _RightColor;
uniform vec4 _BottomColor;
uniform vec4 _GradientTint;  // sky bounce into the shadowed sides
uniform vec4 _GoldLineColor; // the palette's gold: faces of this colour glint
uniform vec4 _FogColor;
uniform float _FogBottomY;
uniform float _FogTopY;
uniform float _FogAmount; // how deep the mist may tint at its thickest
flat in vec3 v_Glow; // the renderer's emission, pulse included

void main() {
    // Degenerate faces carry a zero normal; they are shaded like tops rather than turning black or NaN.
    float len = length(v_WorldNormal);
    vec3 n = len > 1e-4 ? v_WorldNormal / len : vec3(0.0, 1.0, 0.0);

    // Squared components sum to one, so slanted faces (roofs, petals) blend their tints smoothly.
    float wTop = max(n.y, 0.0) * max(n.y, 0.0);
    float wBottom = max(-n.y, 0.0) * max(-n.y, 0.0);
    float wLeft = n.x * n.x;
    float wRight = n.z * n.z;
    vec3 tint = _TopColor.rgb * wTop + _LeftColor.rgb * wLeft + _RightColor.rgb * wRight + _BottomColor.rgb * wBottom;

    float ao = clamp(v_Color.a, 0.0, 1.0);
    vec3 col = v_Color.rgb * tint * ao;

    // Cool light from the sky fills what the sun does not reach.
    col += _GradientTint.rgb * 0.12 * (1.0 - wTop) * ao;

    // Gold trim glints under the low sun coming from the camera's upper left.
    vec3 gold = _GoldLineColor.rgb;
    float goldness = 1.0 - smoothstep(0.06, 0.22, distance(normalize(v_Color.rgb + 1e-4), normalize(gold + 1e-4)));
    goldness *= smoothstep(0.35, 0.6, max(v_Color.r, max(v_Color.g, v_Color.b)));
    vec3 sunDir = normalize(vec3(-0.62, 0.72, -0.30));
    vec3 toCamera = normalize(vec3(-1.0, 1.0, -1.0));
    float glint = pow(max(dot(n, normalize(sunDir + toCamera)), 0.0), 16.0);
    col += gold * goldness * (0.04 + 0.32 * glint) * ao;

    // The mist thickens towards _FogBottomY and is gone above _FogTopY.
    float fogSpan = _FogTopY - _FogBottomY;
    if (fogSpan > 1e-4) {
        float f = clamp((_FogTopY - v_WorldPos.y) / fogSpan, 0.0, 1.0);
        f = smoothstep(0.0, 1.0, f);
        col = mix(col, _FogColor.rgb, f * _FogAmount);
    }

    // Highlights above one (the x1.1 .. x1.2 trims, glints) are scaled back rather than clipped per channel,
    // so gold stays gold instead of bleaching to pale yellow.
    float peak = max(col.r, max(col.g, col.b));
    if (peak > 1.0) {
        col /= peak;
    }

    // Emission shines through the mist. A screen blend lets it brighten without bleaching lit faces.
    col = 1.0 - (1.0 - max(col, vec3(0.0))) * (1.0 - v_Glow);
    o_Color = vec4(col, 1.0);
}
