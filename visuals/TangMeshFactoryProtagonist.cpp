/*
 * Models the protagonist as three separate meshes: body, halo and ribbons. General helpers for
 * lathed bodies, ellipsoids, tapered limbs, ribbons and rings append faces to the builder they are
 * given, and the Build methods at the end call them with fixed measurements. A helper given an
 * unusable count returns without touching the builder, so a bad part is dropped and the rest still
 * stands. The body is upright on y = 0 and faces +z; the halo is centred on its own origin.
 */
#include "visuals/TangMeshFactory.h"

#include "visuals/TangMeshFactoryColors.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Qiluan::Visuals {

using MeshColors::Lerp;
using MeshColors::Rgb;

namespace {

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

// These colours are fixed, and the Build methods here take no palette, so the figure looks the
// same whatever the level's palette.
constexpr Color GownWhite = Rgb(1.0f, 0.98f, 0.94f);
constexpr Color Skin = Rgb(1.0f, 0.94f, 0.89f);
constexpr Color RobeGold = Rgb(0.99f, 0.84f, 0.4f);
constexpr Color SashRed = Rgb(0.84f, 0.24f, 0.22f);
constexpr Color RobeJade = Rgb(0.76f, 0.94f, 0.9f);
constexpr Color SleeveJade = Rgb(0.904f, 0.964f, 0.924f);
constexpr Color Hair = Rgb(0.11f, 0.09f, 0.16f);
constexpr Color HaloGold = Rgb(1.0f, 0.89f, 0.5f);
constexpr Color BrightJade = Rgb(0.32f, 0.94f, 0.8f);

// Angle of corner k of n. k = n gives the full turn that closes a ring; n must not be zero, which
// the helpers check before calling.
float Angle(int k, int n) {
    return (static_cast<float>(k) / static_cast<float>(n)) * TwoPi;
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Short vectors have no direction; they normalise to zero instead of to NaN.
glm::vec3 SafeNormalize(const glm::vec3& v) {
    const float len = glm::length(v);
    return len > 0.00001f ? v / len : glm::vec3(0.0f);
}

} // namespace

using MeshBuilder = TangMeshFactory::MeshBuilder;

// Turns a profile about the y axis: entry i of the three spans describes one ring, listed from
// bottom to top. Neighbouring bands use the same colour and occlusion on their common ring, so
// shading runs on without a step. The top stays open.
void TangMeshFactory::AddLatheBody(MeshBuilder& mb, std::span<const float> ys, std::span<const float> radii,
                                   std::span<const Color> cols, int sides) {
    // Profiles of unequal length are cut to the shortest, so no ring reads past its arrays.
    const size_t rings = std::min({ys.size(), radii.size(), cols.size()});
    if (sides <= 0 || rings == 0) {
        return;
    }
    // A single ring gives m = 0: the band loop is skipped, along with its division by m, and just
    // the bottom disc is drawn.
    const size_t m = rings - 1;
    for (size_t i = 0; i < m; ++i) {
        // AO rises from the hem to the neck.
        const float botAo = 0.84f + 0.16f * Clamp01(static_cast<float>(i) / static_cast<float>(m));
        const float topAo = 0.84f + 0.16f * Clamp01(static_cast<float>(i + 1) / static_cast<float>(m));
        for (int j = 0; j < sides; ++j) {
            const float t0 = Angle(j, sides), t1 = Angle(j + 1, sides);
            const float r0 = radii[i], r1 = radii[i + 1];
            mb.AddQuadGradient({r0 * std::cos(t0), ys[i], r0 * std::sin(t0)},
                               {r1 * std::cos(t0), ys[i + 1], r1 * std::sin(t0)},
                               {r1 * std::cos(t1), ys[i + 1], r1 * std::sin(t1)},
                               {r0 * std::cos(t1), ys[i], r0 * std::sin(t1)}, cols[i], cols[i + 1], botAo,
                               topAo);
        }
    }
    // Closes the bottom with a fan that faces down, darkened since it is the underside.
    const float y0 = ys[0], r0 = radii[0];
    for (int j = 0; j < sides; ++j) {
        const float t0 = Angle(j, sides), t1 = Angle(j + 1, sides);
        mb.AddTri({0, y0, 0}, {r0 * std::cos(t0), y0, r0 * std::sin(t0)},
                  {r0 * std::cos(t1), y0, r0 * std::sin(t1)}, cols[0] * 0.7f, 0.6f);
    }
}

// An ellipsoid with its own radius per axis, built in bands from the bottom pole to the top one.
// The colour blends from botCol to topCol by band, although topCol comes first in the parameters.
void TangMeshFactory::AddSphere(MeshBuilder& mb, const glm::vec3& center, float rx, float ry, float rz,
                                int rings, int slices, const Color& topCol, const Color& botCol) {
    if (rings <= 0 || slices <= 0) {
        return;
    }
    constexpr float Pi = std::numbers::pi_v<float>;
    auto point = [&](float phi, float theta) {
        return center + glm::vec3(std::cos(phi) * std::cos(theta) * rx, std::sin(phi) * ry,
                                  std::cos(phi) * std::sin(theta) * rz);
    };
    for (int i = 0; i < rings; ++i) {
        const float f0 = static_cast<float>(i) / static_cast<float>(rings);
        const float f1 = static_cast<float>(i + 1) / static_cast<float>(rings);
        // Latitude runs from -90 to +90 degrees: with 4 rings the second band has f0 = 0.25 and f1
        // = 0.5 and spans -45 to 0.
        const float phi0 = (f0 - 0.5f) * Pi, phi1 = (f1 - 0.5f) * Pi;
        const Color c0 = Lerp(botCol, topCol, f0), c1 = Lerp(botCol, topCol, f1);
        for (int j = 0; j < slices; ++j) {
            const float t0 = Angle(j, slices), t1 = Angle(j + 1, slices);
            mb.AddQuadGradient(point(phi0, t0), point(phi1, t0), point(phi1, t1), point(phi0, t1), c0, c1,
                               0.94f, 1);
        }
    }
}

// A cone section from p0 with radius r0 to p1 with radius r1, capped at both ends. It needs two
// directions square to its axis to draw the rings around it.
void TangMeshFactory::AddTaperedLimb(MeshBuilder& mb, const glm::vec3& p0, const glm::vec3& p1, float r0,
                                     float r1, int sides, const Color& c0, const Color& c1) {
    const glm::vec3 d = p1 - p0;
    // Squared length below 1e-6 means shorter than 0.001; such a limb has no dependable axis and
    // is left out.
    if (glm::dot(d, d) < 1e-6f || sides <= 0) {
        return;
    }
    const glm::vec3 axis = SafeNormalize(d);
    const glm::vec3 up{0, 1, 0};
    // A limb along the vertical would make cross(axis, up) vanish; forward keeps its cross-section round.
    const glm::vec3 ref = std::abs(glm::dot(axis, up)) > 0.92f ? glm::vec3(0, 0, 1) : up;
    // s and u span the cross-section. The order of both cross products matters: with u taken as
    // axis x s the side faces and caps would turn inwards. In the sleeves below, the upper part
    // has |dot| of about 0.78 and uses up, the lower about 0.96 and uses forward.
    const glm::vec3 s = SafeNormalize(glm::cross(axis, ref));
    const glm::vec3 u = SafeNormalize(glm::cross(s, axis));
    auto offset = [&](int k) {
        const float t = Angle(k, sides);
        return s * std::cos(t) + u * std::sin(t);
    };
    const Color startCap = c0 * 0.85f;
    for (int k = 0; k < sides; ++k) {
        const glm::vec3 o0 = offset(k), o1 = offset(k + 1);
        mb.AddQuadGradient(p0 + o0 * r0, p1 + o0 * r1, p1 + o1 * r1, p0 + o1 * r0, c0, c1, 0.92f, 1);
        mb.AddTri(p1, p1 + o1 * r1, p1 + o0 * r1, c1, 1);
        mb.AddTri(p0, p0 + o0 * r0, p0 + o1 * r0, startCap, 0.85f);
    }
}

// Point on a Catmull-Rom curve through the control points, with t from 0 to 1 over the whole
// curve. No points give the origin, one point gives itself.
glm::vec3 TangMeshFactory::EvalCatmullRom(std::span<const glm::vec3> ctrl, float t) {
    const auto n = static_cast<int>(ctrl.size());
    if (n == 0) {
        return glm::vec3(0.0f);
    }
    if (n == 1) {
        return ctrl[0];
    }
    const float s = Clamp01(t) * static_cast<float>(n - 1);
    // s counts spans: 4 points and t = 0.5 give s = 1.5, so k = 1 and u = 0.5. At t = 1 the cap at
    // n - 2 turns k = 3 into 2 with u = 1, which lands on the last point instead of starting a
    // span that doesn't exist.
    const int k = std::min(static_cast<int>(std::floor(s)), n - 2);
    const float u = s - static_cast<float>(k);
    // The end spans lack an outer neighbour, so the end point is used twice.
    const glm::vec3& q0 = ctrl[static_cast<size_t>(std::max(k - 1, 0))];
    const glm::vec3& q1 = ctrl[static_cast<size_t>(k)];
    const glm::vec3& q2 = ctrl[static_cast<size_t>(std::min(k + 1, n - 1))];
    const glm::vec3& q3 = ctrl[static_cast<size_t>(std::min(k + 2, n - 1))];
    const float u2 = u * u, u3 = u2 * u;
    return 0.5f * (2.0f * q1 + (q2 - q0) * u + (2.0f * q0 - 5.0f * q1 + 4.0f * q2 - q3) * u2 +
                   (3.0f * q1 - q0 - 3.0f * q2 + q3) * u3);
}

// Samples the curve at steps + 1 points and lays a flat strip between each pair. Width and colour
// run from start to end, and biasAxis tilts the strip's width direction.
void TangMeshFactory::AddSmoothSplineRibbon(MeshBuilder& mb, std::span<const glm::vec3> ctrl,
                                            float startWidth, float endWidth, const Color& startCol,
                                            const Color& endCol, int steps, const glm::vec3& biasAxis) {
    if (ctrl.size() < 2 || steps <= 0) {
        return;
    }
    const auto fsteps = static_cast<float>(steps);
    std::vector<glm::vec3> pts(static_cast<size_t>(steps) + 1);
    for (int j = 0; j <= steps; ++j) {
        pts[static_cast<size_t>(j)] = EvalCatmullRom(ctrl, static_cast<float>(j) / fsteps);
    }
    const glm::vec3 up{0, 1, 0};
    for (int i = 0; i < steps; ++i) {
        const glm::vec3& a = pts[static_cast<size_t>(i)];
        const glm::vec3& b = pts[static_cast<size_t>(i) + 1];
        const glm::vec3 tangent = SafeNormalize(b - a);
        glm::vec3 side = glm::cross(tangent, biasAxis);
        // A streamer running along its bias axis has no side of its own; world right stands in.
        if (glm::dot(side, side) < 0.01f) {
            side = {1, 0, 0};
        }
        // The width direction mixes bias, side and up, so the strip leans instead of lying flat
        // across its path.
        const glm::vec3 w = SafeNormalize(biasAxis * 0.35f + SafeNormalize(side) * 0.72f + up * 0.48f);
        const float fi = static_cast<float>(i);
        // Half widths at both ends of the segment. For 0.068 to 0.048 in 10 steps the first
        // segment goes from 0.034 to 0.033, and the next begins at 0.033.
        const float wa = (startWidth + (endWidth - startWidth) * Clamp01(fi / fsteps)) / 2.0f;
        const float wb = (startWidth + (endWidth - startWidth) * Clamp01((fi + 1.0f) / fsteps)) / 2.0f;
        // One colour per segment, taken at its middle: 5% of the blend for the first of 10.
        const Color c = Lerp(startCol, endCol, Clamp01((fi + 0.5f) / fsteps));
        mb.AddQuad(a - w * wa, a + w * wa, b + w * wb, b - w * wb, c, 1);
        // The same strip in reverse order, slightly darker, gives the ribbon a back.
        mb.AddQuad(b - w * wb, b + w * wb, a + w * wa, a - w * wa, c * 0.92f, 0.96f);
    }
}

// A ring standing in the xy plane, with radius measured to the middle of its band. Radius 0.29 and
// thickness 0.024 give edges at 0.278 and 0.302.
void TangMeshFactory::AddVerticalRing(MeshBuilder& mb, const glm::vec3& center, float radius,
                                      float radialThick, float depth, int segments, const Color& col) {
    if (segments <= 0) {
        return;
    }
    const float ri = radius - radialThick / 2.0f, ro = radius + radialThick / 2.0f;
    const glm::vec3 f{0, 0, depth / 2.0f};
    auto ringPoint = [&](float r, int k) {
        const float t = Angle(k, segments);
        return center + r * glm::vec3(std::cos(t), std::sin(t), 0);
    };
    const Color back = col * 0.95f, outer = col * 1.05f, inner = col * 0.88f;
    for (int k = 0; k < segments; ++k) {
        const glm::vec3 i0 = ringPoint(ri, k), i1 = ringPoint(ri, k + 1);
        const glm::vec3 o0 = ringPoint(ro, k), o1 = ringPoint(ro, k + 1);
        // The front and back faces are laid down in both windings, so they can be seen from either
        // side; the outer and inner rims get one face each.
        mb.AddQuad(i0 + f, o0 + f, o1 + f, i1 + f, col);
        mb.AddQuad(i1 + f, o1 + f, o0 + f, i0 + f, col);
        mb.AddQuad(i1 - f, o1 - f, o0 - f, i0 - f, back);
        mb.AddQuad(i0 - f, o0 - f, o1 - f, i1 - f, back);
        mb.AddQuad(o0 + f, o0 - f, o1 - f, o1 + f, outer);
        mb.AddQuad(i1 + f, i1 - f, i0 - f, i0 + f, inner);
    }
}

// Assembles the body from the gown upwards. Parts overlap and aren't welded, so they can be moved
// singly, as long as they still reach into their neighbours.
Engine::MeshData TangMeshFactory::BuildProtagonistMesh() {
    MeshBuilder mb;
    // The gown, hem to neck.
    constexpr std::array<float, 12> ys{0,     0.045f, 0.06f, 0.22f, 0.42f, 0.55f,
                                       0.57f, 0.72f,  0.75f, 0.8f,  0.85f, 0.91f};
    // Entries pair up with ys and cols by position, so a ring has to be added to or removed from
    // the three arrays together; otherwise the profile is cut short or its colours shift.
    constexpr std::array<float, 12> radii{0.31f,  0.305f, 0.295f, 0.235f, 0.175f, 0.15f,
                                          0.155f, 0.135f, 0.138f, 0.142f, 0.072f, 0.048f};
    // Colours blend between rings, so close rings make a sharp edge: white at 0.55 turns to sash
    // red by 0.57.
    const std::array<Color, 12> cols{RobeGold * 0.92f, RobeGold,  RobeJade,  Rgb(0.892f, 0.962f, 0.922f),
                                     GownWhite,        GownWhite, SashRed,   SashRed * 1.04f,
                                     RobeGold * 1.08f, GownWhite, GownWhite, Skin};
    // 11 bands of 20 quads plus the bottom fan make 940 vertices. The open neck at 0.91 is covered
    // by the head, which reaches down to 0.893.
    AddLatheBody(mb, ys, radii, cols, 20);

    // The sash follows the gown's slope just in front of it: at y = 0.55 it lies at z = 0.175,
    // where the gown's radius is 0.15.
    const std::array<glm::vec3, 4> sash{glm::vec3(0, 0.73f, 0.145f), glm::vec3(0, 0.55f, 0.175f),
                                        glm::vec3(0, 0.32f, 0.235f), glm::vec3(0, 0.09f, 0.305f)};
    AddSmoothSplineRibbon(mb, sash, 0.068f, 0.048f, SashRed, RobeGold, 10, {0, 0, 1});
    // The narrower tie hangs about 0.01 further forward than the sash, so it isn't hidden by it.
    const std::array<glm::vec3, 3> tie{glm::vec3(0, 0.72f, 0.155f), glm::vec3(0, 0.54f, 0.185f),
                                       glm::vec3(0, 0.38f, 0.225f)};
    AddSmoothSplineRibbon(mb, tie, 0.032f, 0.022f, BrightJade, RobeJade, 8, {0, 0, 1});

    for (const float s : {-1.0f, 1.0f}) {
        // Sleeve parts share the joint's position and radius, 0.088 at the elbow, so no step
        // shows. s mirrors x for the other arm.
        AddTaperedLimb(mb, {0.105f * s, 0.78f, 0}, {0.205f * s, 0.65f, 0.03f}, 0.068f, 0.088f, 12, GownWhite,
                       SleeveJade);
        AddTaperedLimb(mb, {0.205f * s, 0.65f, 0.03f}, {0.245f * s, 0.48f, 0.06f}, 0.088f, 0.112f, 12,
                       SleeveJade, RobeJade);
        // The cuff starts at 0.114, a little wider than the sleeve's 0.112, and so encloses its
        // end.
        AddTaperedLimb(mb, {0.245f * s, 0.48f, 0.06f}, {0.26f * s, 0.455f, 0.07f}, 0.114f, 0.112f, 12,
                       RobeGold, RobeGold);
        AddSphere(mb, {0.28f * s, 0.51f, 0.11f}, 0.034f, 0.03f, 0.034f, 6, 10, Skin, Skin);
    }

    AddSphere(mb, {0, 1.005f, 0}, 0.098f, 0.112f, 0.102f, 10, 16, Skin, Skin * 0.96f);
    // A small red mark on the face: it reaches z = 0.106, past the head's front at 0.102.
    AddSphere(mb, {0, 1.045f, 0.098f}, 0.014f, 0.018f, 0.008f, 4, 8, SashRed * 1.1f, SashRed);

    const Color hairDark = Hair * 0.85f;
    // The hair cap is larger than the head but set back by 0.028, so its front ends at z = 0.076
    // and leaves the face free.
    AddSphere(mb, {0, 1.065f, -0.028f}, 0.106f, 0.092f, 0.104f, 8, 14, Hair, hairDark);
    AddSphere(mb, {-0.072f, 1.155f, -0.02f}, 0.056f, 0.062f, 0.048f, 8, 12, Hair, hairDark);
    AddSphere(mb, {0.072f, 1.155f, -0.02f}, 0.056f, 0.062f, 0.048f, 8, 12, Hair, hairDark);
    AddSphere(mb, {0, 1.165f, -0.055f}, 0.064f, 0.068f, 0.055f, 8, 12, Hair, hairDark);

    AddTaperedLimb(mb, {0, 1.125f, 0.035f}, {0, 1.245f, 0.045f}, 0.046f, 0.008f, 8, RobeGold,
                   RobeGold * 1.2f);
    AddTaperedLimb(mb, {-0.052f, 1.12f, 0.025f}, {-0.078f, 1.215f, 0.03f}, 0.032f, 0.006f, 8, RobeGold,
                   RobeGold * 1.15f);
    AddTaperedLimb(mb, {0.052f, 1.12f, 0.025f}, {0.078f, 1.215f, 0.03f}, 0.032f, 0.006f, 8, RobeGold,
                   RobeGold * 1.15f);
    // The pin runs level through the hair; its ends at 0.165 stand clear of the side buns, which
    // end at 0.128.
    AddTaperedLimb(mb, {-0.165f, 1.135f, -0.01f}, {0.165f, 1.135f, -0.01f}, 0.011f, 0.011f, 8,
                   RobeGold * 1.15f, RobeGold * 1.15f);

    for (const float s : {-1.0f, 1.0f}) {
        // The pendant's rod starts on the pin and ends at 1.035, inside the bead, whose top is at
        // 1.046.
        AddTaperedLimb(mb, {0.145f * s, 1.135f, -0.01f}, {0.155f * s, 1.035f, -0.01f}, 0.006f, 0.006f, 6,
                       RobeGold, RobeGold);
        AddSphere(mb, {0.155f * s, 1.022f, -0.01f}, 0.018f, 0.024f, 0.018f, 6, 8, BrightJade * 1.15f,
                  RobeGold);
    }
    return std::move(mb).ToMesh("TangProtagonist_YunShang");
}

// Two concentric rings with eight rays, flat in the xy plane.
Engine::MeshData TangMeshFactory::BuildProtagonistHaloMesh() {
    MeshBuilder mb;
    AddVerticalRing(mb, {0, 0, 0}, 0.29f, 0.024f, 0.016f, 32, HaloGold);
    AddVerticalRing(mb, {0, 0, 0}, 0.215f, 0.013f, 0.012f, 28, Rgb(0.45f, 0.96f, 0.84f));
    for (int k = 0; k < 8; ++k) {
        const float t = Angle(k, 8);
        const float c = std::cos(t), s = std::sin(t);
        // The rays' bases are 0.04 wide and lie at 0.292, within the outer ring's edge at 0.302,
        // so they seem to grow out of it.
        const glm::vec3 a{0.292f * c + 0.02f * s, 0.292f * s - 0.02f * c, 0};
        const glm::vec3 tip{0.355f * c, 0.355f * s, 0};
        const glm::vec3 b{0.292f * c - 0.02f * s, 0.292f * s + 0.02f * c, 0};
        // The brighter triangle faces +z, its reversed twin -z.
        mb.AddTri(a, tip, b, HaloGold * 1.15f, 1);
        mb.AddTri(b, tip, a, HaloGold * 0.95f, 1);
    }
    return std::move(mb).ToMesh("YunShang_CelestialHalo");
}

// Two pairs of streamers, mirrored in x, in the body's coordinates: they start near the shoulders
// and chest and sweep down and back. 24 and 18 steps with two faces each, on both sides, make 168
// quads.
Engine::MeshData TangMeshFactory::BuildProtagonistRibbonsMesh() {
    MeshBuilder mb;
    for (const float x : {-1.0f, 1.0f}) {
        const std::array<glm::vec3, 6> outer{
            glm::vec3(0.08f * x, 0.82f, 0.04f),  glm::vec3(0.24f * x, 0.96f, -0.06f),
            glm::vec3(0.44f * x, 0.88f, -0.18f), glm::vec3(0.46f * x, 0.6f, -0.26f),
            glm::vec3(0.35f * x, 0.34f, -0.34f), glm::vec3(0.45f * x, 0.16f, -0.44f)};
        AddSmoothSplineRibbon(mb, outer, 0.064f, 0.022f, Rgb(0.36f, 0.95f, 0.83f), Rgb(1.0f, 0.84f, 0.44f),
                              24, {0, 0, 1});
        const std::array<glm::vec3, 5> inner{
            glm::vec3(0.13f * x, 0.72f, 0.03f), glm::vec3(0.28f * x, 0.64f, -0.06f),
            glm::vec3(0.33f * x, 0.4f, -0.16f), glm::vec3(0.26f * x, 0.18f, -0.24f),
            glm::vec3(0.34f * x, 0.06f, -0.34f)};
        AddSmoothSplineRibbon(mb, inner, 0.048f, 0.016f, Rgb(0.99f, 0.97f, 0.9f), Rgb(0.62f, 0.93f, 0.86f),
                              18, {0, 0, 1});
    }
    return std::move(mb).ToMesh("YunShang_CelestialRibbons");
}

} // namespace Qiluan::Visuals
