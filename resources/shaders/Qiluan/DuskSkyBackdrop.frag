#version 300 es
// qiluan: queue=background zwrite=off cull=off
// The dusk sky behind the palace. With _UseTexture 0 it paints the whole sky from the chapter palette:
// a three-stop gradient, the sun with its gold-rimmed halo and faint rays, the first stars, streaks of lit
// cloud, far peaks in the haze and the sea of clouds the palace floats on. With _UseTexture 1 it shows the
// chapter's picture, cropped to fill the screen. Either way a soft veil calms the centre, where the
// architecture stands, and a light vignette holds the eye there.
// Until a chapter paints it, the sky wears the fallback dusk (the same colours the rig falls back to).
// qiluan-default: _SkyTop 0.11 0.14 0.27 1
// qiluan-default: _SkyMid 0.36 0.24 0.4 1
// qiluan-default: _SkyHorizon 0.93 0.67 0.48 1
// qiluan-default: _SunColor 1 0.93 0.74 1
// qiluan-default: _GoldRim 0.95 0.78 0.42 1
// qiluan-default: _CenterVeilColor 0.2475 0.195 0.3415 1
// qiluan-default: _SunPos 0.5 0.71 0.105 0
// qiluan-default: _CloudAlpha 0.24
// qiluan-default: _ViewportAspect 0.5625
// qiluan-default: _TexAspect 1
precision highp float;

in vec2 v_UV;
out vec4 o_Color;

uniform float _UseTexture;
uniform sampler2D _MainTex;
uniform float _TexAspect;
uniform float _CloudAlpha;
uniform float _CenterVeilStrength;
uniform vec4 _CenterVeilColor;
uniform vec4 _SkyTop;
uniform vec4 _SkyMid;
uniform vec4 _SkyHorizon;
uniform vec4 _SunColor;
uniform vec4 _GoldRim;
uniform vec4 _SunPos; // x, y: screen fraction; z: halo radius as a fraction of the screen height (disc: half)
uniform float _ViewportAspect;
uniform vec4 u_Time;

// The quad is 2 % larger than the view so its edges never show; undo that to work in screen fractions.
const float Overfill = 1.02;
// The painted sky keeps a little veil of its own; a picture chapter's strength adds to it.
const float PaintedVeil = 0.12;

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
    for (int i = 0; i < 5; ++i) {
        sum += amp * Noise(p);
        p = p * 2.03 + vec2(17.1, 9.2);
        amp *= 0.5;
    }
    return sum;
}

// Long horizontal cloud streaks around the height `centre`; returns density (x) and a top-edge lining (y).
vec2 CloudBand(vec2 p, float centre, float width, float seed, float drift) {
    float k = (p.y - centre) / width;
    // Outside the band nothing shows; skipping the noise there keeps the full-screen pass affordable.
    if (abs(k) > 2.2) {
        return vec2(0.0);
    }
    float mask = exp(-k * k);
    vec2 q = vec2(p.x * 1.35 + seed + drift, (p.y - centre) * 7.5 + seed * 0.61);
    float n = Fbm(q);
    float density = smoothstep(0.48, 0.78, n) * mask;
    // The light from above catches the thin upper fringe of each streak.
    float fringe = smoothstep(0.44, 0.56, n) - smoothstep(0.56, 0.72, n);
    float lining = fringe * mask * smoothstep(-0.6, 1.2, k);
    return vec2(density, lining);
}

// Height of a ridge line of pointed peaks (ink-wash mountains) at horizontal position x.
float Ridge(float x, float base, float amp, float seed) {
    float n = Noise(vec2(x * 3.0 + seed, seed));
    float peaks = 1.0 - abs(Noise(vec2(x * 5.5 + seed * 1.7, 2.0 + seed)) * 2.0 - 1.0);
    return base + amp * (0.55 * n + 0.45 * peaks * peaks) + 0.012 * Noise(vec2(x * 40.0, seed));
}

// Paints one mountain layer: crisp at its crest, dissolving into the mist towards its foot.
vec3 Mountains(vec3 sky, float x, float y, float base, float amp, float seed, vec3 col, vec3 mist, float depth) {
    float crest = Ridge(x, base, amp, seed);
    float inside = 1.0 - smoothstep(crest - 0.0025, crest + 0.0025, y);
    // The mist follows the range's broad shape, not every peak, so it lies level in the valleys.
    float shoulder = base + amp * 0.55 * Noise(vec2(x * 3.0 + seed, seed));
    float fog = 1.0 - smoothstep(shoulder - depth, shoulder, y);
    vec3 layer = mix(col, mist, fog * 0.85);
    return mix(sky, layer, inside);
}

// Top edge of one row of cloud billows of uneven size: the scalloped edge of the auspicious clouds on
// Tang lacquer and silk. Billows are half-ellipses, wider than high.
float BillowTop(float x, float base, float radius, float seed) {
    float t = x / (2.0 * radius) + seed;
    float cell = floor(t);
    float f = fract(t) * 2.0 - 1.0;
    float h = radius * (0.45 + 0.45 * Hash(vec2(cell, seed)));
    return base + sqrt(max(0.0, 1.0 - f * f)) * h;
}

// One row of billows: a soft lit crown, shading downwards into the row in front, a fine bright edge.
vec3 BillowRow(vec3 sky, vec2 p, float y, float base, float radius, float seed, vec3 lit, vec3 shade,
               vec3 edge) {
    // Two interleaved rows of different sizes, so the billows never line up in a regular frieze.
    float top = max(BillowTop(p.x, base, radius, seed), BillowTop(p.x, base - radius * 0.3, radius * 1.37, seed + 0.61));
    float inside = 1.0 - smoothstep(top - 0.0025, top + 0.0025, y);
    float fall = clamp((base + radius * 0.6 - y) / (radius * 2.5), 0.0, 1.0);
    vec3 col = mix(lit, shade, smoothstep(0.0, 1.0, fall));
    col += edge * exp(-max(top - y, 0.0) / 0.003);
    return mix(sky, col, inside);
}

// The sea of clouds the palace floats on: rows from the back (higher, hazier) to the front.
vec3 CloudSea(vec3 sky, vec2 p, float y, float seed, vec3 lit, vec3 shade, vec3 haze, vec3 gold) {
    for (int i = 0; i < 4; ++i) {
        float fi = float(i);
        float depth = 1.0 - fi / 3.0; // 1 at the back, 0 at the front
        float base = 0.105 - fi * 0.026;
        float radius = 0.03 + fi * 0.008;
        vec3 rowLit = mix(lit, haze, depth * 0.55);
        vec3 rowShade = mix(shade, haze, depth * 0.4);
        vec3 edge = mix(gold, lit, 0.5) * (0.12 + 0.1 * (1.0 - depth));
        sky = BillowRow(sky, p, y, base, radius, seed + fi * 0.37, rowLit, rowShade, edge);
    }
    return sky;
}

vec3 PaintedSky(vec2 uv, vec2 p, float seed) {
    vec3 top = _SkyTop.rgb;
    vec3 mid = _SkyMid.rgb;
    vec3 horizon = _SkyHorizon.rgb;
    vec3 sun = _SunColor.rgb;
    vec3 gold = _GoldRim.rgb;
    float y = uv.y;

    // Three stops: warm horizon low, the palette's mauve in the middle, night blue overhead.
    vec3 sky = mix(horizon, mid, smoothstep(0.03, 0.46, y));
    sky = mix(sky, top, smoothstep(0.40, 0.93, y));
    // Afterglow hugging the horizon.
    sky = mix(sky, mix(horizon, sun, 0.4), (1.0 - smoothstep(0.0, 0.24, y)) * 0.5);

    vec2 sunP = vec2((_SunPos.x - 0.5) * _ViewportAspect, _SunPos.y);
    float halo = max(_SunPos.z, 0.01); // the halo's radius; the disc itself is half of it
    float r = halo * 0.5;
    float d = length(p - sunP);

    // Warm light spilling over the upper sky, then a tight glow around the disc.
    float bloom = exp(-d / (halo * 2.4));
    float glow = exp(-d * d / (halo * halo * 0.55));
    sky += mix(horizon, sun, 0.5) * bloom * 0.16;
    sky += sun * glow * 0.38;
    // Faint rays fanning out from the sun through the upper haze.
    float angle = atan(p.y - sunP.y, p.x - sunP.x + 1e-5);
    float rays = smoothstep(0.3, 1.0, Noise(vec2(angle * 4.0 + seed, seed))) *
                 (0.6 + 0.4 * Noise(vec2(angle * 11.0 - seed, 3.0)));
    sky += mix(horizon, sun, 0.5) * rays * exp(-d / (halo * 3.0)) * smoothstep(r, halo * 1.5, d) * 0.05;

    // Stars fade in where the sky is darkest, away from the sun.
    vec2 g = p * 64.0;
    vec2 cell = floor(g);
    float h = Hash(cell + seed);
    vec2 offset = vec2(Hash(cell + 3.1), Hash(cell + 7.7)) * 0.6 + 0.2;
    float size = 0.06 + 0.07 * Hash(cell + 1.3);
    float star = (1.0 - smoothstep(0.0, size, length(fract(g) - offset))) * step(0.972, h);
    float twinkle = 0.7 + 0.3 * sin(u_Time.y * (1.5 + h * 3.0) + h * 40.0);
    sky += vec3(1.0, 0.95, 0.85) * star * twinkle * smoothstep(0.6, 0.97, y) * (1.0 - bloom) * 0.9;

    // The sun: a soft, luminous disc, paler at its heart.
    float disc = 1.0 - smoothstep(r * 0.975, r * 1.01, d);
    vec3 limb = mix(sun, horizon, 0.22);
    vec3 discCol = mix(limb, vec3(1.0, 0.99, 0.95), 0.75 * (1.0 - (d * d) / (r * r)));
    sky = mix(sky, discCol, disc * 0.97);

    // Gold rims round the sun, like the raised rings of a bronze mirror, the outer one beaded.
    // (pow of a negative base is undefined in GLSL, so the squares are written out.)
    float e1 = (d - halo * 0.7) / (halo * 0.012);
    float e2 = (d - halo * 0.92) / (halo * 0.008);
    float ring1 = exp(-e1 * e1);
    float ring2 = exp(-e2 * e2);
    float beads = 0.55 + 0.45 * smoothstep(0.2, 0.9, sin(angle * 24.0));
    sky += gold * (ring1 * 0.34 + ring2 * 0.22 * beads);

    // Far peaks in the haze, two layers, the nearer darker; each chapter's colours raise them differently.
    vec3 mist = mix(horizon, sun, 0.25);
    float lift = (Hash(vec2(seed, 1.0)) - 0.5) * 0.05;
    sky = Mountains(sky, p.x, y, 0.15 + lift, 0.10, seed + 3.0, mix(horizon, mid, 0.45), mist, 0.09);
    sky = Mountains(sky, p.x, y, 0.10 + lift * 0.5, 0.09, seed + 9.0, mix(mid, top, 0.2), mix(mist, mid, 0.35),
                    0.08);

    // The sea of clouds the palace floats on hides the mountains' feet.
    vec3 seaLit = mix(horizon, vec3(1.0, 0.95, 0.9), 0.12);
    vec3 seaShade = mix(mid, horizon, 0.3);
    sky = CloudSea(sky, p, y, seed, seaLit, seaShade, mix(mist, mid, 0.3), gold);
    return sky;
}

// Cloud streaks on top of either sky; their lining glows gold, brightest near the sun.
vec3 AddCloudBands(vec3 sky, vec2 uv, vec2 p, float seed, float alpha) {
    vec3 mid = _SkyMid.rgb;
    vec3 horizon = _SkyHorizon.rgb;
    vec3 gold = _GoldRim.rgb;
    vec2 sunP = vec2((_SunPos.x - 0.5) * _ViewportAspect, _SunPos.y);
    float nearSun = exp(-length(p - sunP) * 2.2);
    float drift = u_Time.x * 0.004;

    // Band heights shift a little with each chapter's colours, so no two skies stack their clouds alike.
    vec4 shift = (vec4(Hash(vec2(seed, 2.0)), Hash(vec2(seed, 3.0)), Hash(vec2(seed, 4.0)), Hash(vec2(seed, 5.0))) -
                  0.5) * vec4(0.06, 0.08, 0.08, 0.06);
    vec2 b1 = CloudBand(p, 0.24 + shift.x, 0.07, seed, drift);
    vec2 b2 = CloudBand(p, 0.40 + shift.y, 0.06, seed + 11.0, drift * 1.3);
    vec2 b3 = CloudBand(p, 0.60 + shift.z, 0.05, seed + 23.0, drift * 1.7);
    vec2 b4 = CloudBand(p, 0.83 + shift.w, 0.045, seed + 37.0, drift * 2.1);

    // Low clouds take the horizon's warmth, high ones the mauve of the upper sky.
    vec3 lowCol = mix(horizon, vec3(1.0, 0.95, 0.88), 0.25);
    vec3 highCol = mix(mid, horizon, 0.55);
    float k = 2.4 * alpha;
    sky = mix(sky, lowCol, clamp(b1.x * k, 0.0, 1.0));
    sky = mix(sky, mix(lowCol, highCol, 0.4), clamp(b2.x * k, 0.0, 1.0));
    sky = mix(sky, highCol, clamp(b3.x * k * 0.9, 0.0, 1.0));
    sky = mix(sky, mix(highCol, _SkyTop.rgb, 0.4), clamp(b4.x * k * 0.7, 0.0, 1.0));
    float lining = b1.y + b2.y + b3.y * 1.2 + b4.y;
    sky += gold * lining * alpha * (1.2 + 2.8 * nearSun);
    return sky;
}

void main() {
    vec2 uv = (v_UV - 0.5) * Overfill + 0.5;
    float aspect = max(_ViewportAspect, 0.01);
    vec2 p = vec2((uv.x - 0.5) * aspect, uv.y); // screen-height units, x centred
    // Each chapter's colours also seed its own cloud pattern.
    float seed = fract(dot(_SkyTop.rgb + _SkyMid.rgb * 2.0 + _SkyHorizon.rgb * 3.0, vec3(12.9898, 78.233, 37.719))) * 97.0;

    vec3 sky;
    float veil;
    if (_UseTexture > 0.5) {
        // Cover the screen with the picture, cropping what does not fit.
        vec2 tuv = uv;
        float ta = max(_TexAspect, 0.01);
        if (ta > aspect) {
            tuv.x = 0.5 + (uv.x - 0.5) * aspect / ta;
        } else {
            tuv.y = 0.5 + (uv.y - 0.5) * ta / aspect;
        }
        sky = texture(_MainTex, tuv).rgb;
        veil = _CenterVeilStrength;
    } else {
        sky = PaintedSky(uv, p, seed);
        veil = PaintedVeil + _CenterVeilStrength;
    }
    sky = AddCloudBands(sky, uv, p, seed, _CloudAlpha);

    // The veil: a soft oval behind the architecture, a shade towards the calm blue-mauve.
    vec2 c = vec2(p.x / max(aspect * 0.62, 0.2), (uv.y - 0.47) / 0.34);
    float v = exp(-dot(c, c) * 1.6);
    sky = mix(sky, _CenterVeilColor.rgb, clamp(v * veil, 0.0, 1.0));

    // A gentle vignette keeps the eye on the middle of the screen.
    vec2 e = (uv - 0.5) * vec2(1.1, 0.9);
    sky *= 1.0 - 0.2 * pow(clamp(length(e) * 1.35, 0.0, 1.0), 2.2);

    // Dither against banding in the long gradients.
    sky += (Hash(gl_FragCoord.xy) - 0.5) / 255.0;
    o_Color = vec4(clamp(sky, 0.0, 1.0), 1.0);
}
