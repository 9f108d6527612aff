#include "engine/ui/CanvasScaler.h"
#include "engine/ui/NineSlice.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace {

using namespace Qiluan::Engine::UI;

// The tolerance is absolute because fractions such as 0.76f have no exact float value. A failure
// is reported at these lines, not at the caller, so loops need a trace to name the case.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

TEST(RectTransform, AnchorPivotOffsetTable) {
    const Rect parent{100, 200, 1000, 2000};
    struct Case {
        const char* What;
        glm::vec2 AnchorMin, AnchorMax, Pivot, Pos, Size;
        Rect Expected;
    };
    const Case cases[] = {
        {"centred point",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {500, 1150, 200, 100}},
        {"point with position",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {30, -40},
         {200, 100},
         {530, 1110, 200, 100}},
        {"top-left corner, pivot at it", {0, 1}, {0, 1}, {0, 1}, {44, -34}, {480, 44}, {144, 2122, 480, 44}},
        {"top-right button", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-76, -72}, {72, 72}, {988, 2092, 72, 72}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 200, 1000, 2000}},
        {"stretch inset 14/4", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-28, -8}, {114, 204, 972, 1992}},
        {"top band 24%", {0, 0.76f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 1720, 1000, 480}},
        {"horizontal stretch, fixed height",
         {0, 0.5f},
         {1, 0.5f},
         {0.5f, 0},
         {0, 10},
         {-100, 64},
         {150, 1210, 900, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        RectTransform t;
        t.AnchorMin = c.AnchorMin;
        t.AnchorMax = c.AnchorMax;
        t.Pivot = c.Pivot;
        t.AnchoredPosition = c.Pos;
        t.SizeDelta = c.Size;
        ExpectRect(ComputeRect(t, parent), c.Expected.x, c.Expected.y, c.Expected.width, c.Expected.height);
    }
}

TEST(RectTransform, OffsetsRoundTripAndStretchInsets) {
    RectTransform t;
    t.Stretch({14, 4}, {-14, -4});
    EXPECT_EQ(t.OffsetMin(), (glm::vec2{14, 4}));
    EXPECT_EQ(t.OffsetMax(), (glm::vec2{-14, -4}));
    ExpectRect(ComputeRect(t, {0, 0, 500, 100}), 14, 4, 472, 92);

    RectTransform u;
    u.Pivot = {0.2f, 0.9f};
    u.AnchorAt({0.3f, 0.6f}, {50, 40}, {5, 6});
    const Rect before = ComputeRect(u, {0, 0, 400, 300});
    u.SetOffsetMin(u.OffsetMin() + glm::vec2{-10, 0});
    u.SetOffsetMax(u.OffsetMax() + glm::vec2{0, 20});
    ExpectRect(ComputeRect(u, {0, 0, 400, 300}), before.x - 10, before.y, before.width + 10,
               before.height + 20);
}

TEST(RectTransform, ScaleAndRotationActAboutThePivot) {
    RectTransform t;
    t.AnchorAt({0.5f, 0.5f}, {100, 50});
    t.LocalScale = {2, 2};
    const Rect r = ComputeRect(t, {0, 0, 200, 200});
    const Affine2 m = LocalToParent(t, r);
    EXPECT_EQ(m.Apply({100, 100}), (glm::vec2{100, 100}));
    EXPECT_EQ(m.Apply({150, 125}), (glm::vec2{200, 150}));
    t.LocalScale = {1, 1};
    t.LocalRotationDeg = 90;
    const glm::vec2 p = LocalToParent(t, r).Apply({150, 100});
    EXPECT_NEAR(p.x, 100, 1e-3f);
    EXPECT_NEAR(p.y, 150, 1e-3f);
}

TEST(CanvasScaler, FactorMatchesWidthAndHeightEqually) {
    const CanvasScaler s;
    struct Case {
        float w, H, Factor;
    };
    for (const Case& c : {Case{1080, 1920, 1.0f}, Case{720, 1280, 2.0f / 3.0f}, Case{540, 960, 0.5f},
                          Case{2160, 3840, 2.0f}, Case{1080, 2400, 1.118034f}, Case{1920, 1080, 1.0f}}) {
        EXPECT_NEAR(s.ScaleFactor(c.w, c.H), c.Factor, 1e-4f) << c.w << "x" << c.H;
    }
    EXPECT_EQ(s.ScaleFactor(0, 0), 1.0f);
    CanvasScaler widthOnly;
    widthOnly.MatchWidthOrHeight = 0.0f;
    EXPECT_NEAR(widthOnly.ScaleFactor(1080, 2400), 1.0f, 1e-5f);
}

TEST(NineSlice, CornersKeepSizeEdgesStretch) {
    // A 128 px sprite with 44.5 px borders drawn into a 336 x 94 pill.
    const SliceQuads q =
        BuildNineSlice({10, 20, 336, 94}, {0, 0, 128, 128}, {44.5f, 44.5f, 44.5f, 44.5f}, {128, 128}, 1.0f);
    // Height 94 < 2 * 44.5 + something? 89 fits, so corners keep 44.5.
    ASSERT_EQ(q.Count, 9);
    ExpectRect(q.Quads[0].Position, 10, 20, 44.5f, 44.5f);
    ExpectRect(q.Quads[4].Position, 54.5f, 64.5f, 247, 5);
    ExpectRect(q.Quads[8].Position, 301.5f, 69.5f, 44.5f, 44.5f);
    EXPECT_NEAR(q.Quads[0].Uv.width, 44.5f / 128, 1e-6f);
    EXPECT_NEAR(q.Quads[4].Uv.x, 44.5f / 128, 1e-6f);
    EXPECT_NEAR(q.Quads[8].Uv.x + q.Quads[8].Uv.width, 1.0f, 1e-6f);
}

TEST(NineSlice, BordersShrinkWhenTargetIsSmallAndEmptyPiecesDrop) {
    // 40 high with 44.5 borders top and bottom: both shrink to 20, the middle row vanishes.
    const SliceQuads q =
        BuildNineSlice({0, 0, 200, 40}, {0, 0, 128, 128}, {44.5f, 44.5f, 44.5f, 44.5f}, {128, 128}, 1.0f);
    ASSERT_EQ(q.Count, 6);
    ExpectRect(q.Quads[0].Position, 0, 0, 44.5f, 20);
    ExpectRect(q.Quads[3].Position, 0, 20, 44.5f, 20);
    // Pixel density: a sprite at 200 px per unit on a 100-unit canvas shows its borders at half size.
    const SliceQuads h = BuildNineSlice({0, 0, 300, 300}, {0, 0, 64, 64}, {20, 20, 20, 20}, {64, 64}, 0.5f);
    ExpectRect(h.Quads[0].Position, 0, 0, 10, 10);
}

TEST(FitRect, PreserveFitsInsideCoverFillsOutside) {
    const Rect target{0, 0, 1080, 1920};
    // The aspect is width over height, and the 0.5 alignment splits the spare length evenly: (1920
    // - 1080) / 2 = 420. Cover overshoots instead, so its offset turns negative; at 0.25 the
    // height is 1080 / 0.25 = 4320 and y is -1200.
    ExpectRect(FitRect(target, 1.0f, {0.5f, 0.5f}, AspectMode::Preserve), 0, 420, 1080, 1080);
    ExpectRect(FitRect(target, 1.0f, {0.5f, 0.5f}, AspectMode::Cover), -420, 0, 1920, 1920);
    ExpectRect(FitRect(target, 0.25f, {0.5f, 0.5f}, AspectMode::Cover), 0, -1200, 1080, 4320);
    ExpectRect(FitRect(target, 2.0f, {0.5f, 0.5f}, AspectMode::Stretch), 0, 0, 1080, 1920);
}

} // namespace
