#include "ui/TangUiSpriteFactory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Qiluan::Engine::UI::SpritePtr;
using Qiluan::UI::TangUiIconKind;
using Qiluan::UI::TangUiSpriteFactory;

int Alpha(const SpritePtr& s, int x, int y) {
    const auto& t = *s->Texture();
    return t.Pixels()[(static_cast<size_t>(y) * t.Width() + x) * 4 + 3];
}

int CountOpaque(const SpritePtr& s, int threshold = 128) {
    int n = 0;
    for (int y = 0; y < s->Texture()->Height(); ++y) {
        for (int x = 0; x < s->Texture()->Width(); ++x) {
            n += Alpha(s, x, y) >= threshold ? 1 : 0;
        }
    }
    return n;
}

TEST(TangUiSpriteFactory, SameParametersReturnSameSpriteAndKeysKeepOneDecimal) {
    TangUiSpriteFactory sprites;
    const auto a = sprites.GetRoundedRect(128, 38.0f, 2.2f, true);
    const auto b = sprites.GetRoundedRect(128, 38.0f, 2.2f, true);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->Name(), "rrect_128_38.0_2.2_True");
    EXPECT_EQ(a->Texture()->Name, a->Name());
    // Differs only in the second decimal: same key, same sprite.
    const auto c = sprites.GetRoundedRect(128, 38.04f, 2.2f, true);
    EXPECT_EQ(a.get(), c.get());
    const auto d = sprites.GetRoundedRect(128, 38.1f, 2.2f, true);
    EXPECT_NE(a.get(), d.get());
}

TEST(TangUiSpriteFactory, EachFactoryKeepsItsOwnCacheAndItsSpritesOutliveIt) {
    SpritePtr kept;
    {
        TangUiSpriteFactory first;
        kept = first.GetCircle(96, 2.8f);
        EXPECT_EQ(first.GetCircle(96, 2.8f).get(), kept.get());
        EXPECT_EQ(first.CachedCount(), 1u);
    }
    // A second interface generates its own: nothing is shared through the process.
    TangUiSpriteFactory second;
    EXPECT_EQ(second.CachedCount(), 0u);
    const auto again = second.GetCircle(96, 2.8f);
    EXPECT_NE(again.get(), kept.get());
    ASSERT_TRUE(kept->IsAlive()) << "a widget's sprite stays drawable after its factory is gone";
    EXPECT_EQ(kept->Name(), again->Name());
    EXPECT_EQ(kept->Texture()->Width(), again->Texture()->Width());
}

TEST(TangUiSpriteFactory, CacheKeysOfEveryGenerator) {
    TangUiSpriteFactory sprites;
    EXPECT_EQ(sprites.GetCircle(96, 2.8f)->Name(), "circle_96_2.8");
    EXPECT_EQ(sprites.GetCircle(128, 0.0f)->Name(), "circle_128_0.0");
    EXPECT_EQ(sprites.GetSoftRadialGlow(128)->Name(), "glow_128");
    EXPECT_EQ(sprites.GetVerticalGradient(true, 128)->Name(), "vgrad_top_128");
    EXPECT_EQ(sprites.GetVerticalGradient(false, 128)->Name(), "vgrad_bot_128");
    EXPECT_EQ(sprites.GetHorizontalFadeLine(128)->Name(), "hline_128");
    EXPECT_EQ(sprites.GetIcon(TangUiIconKind::SealLit, 64)->Name(), "icon_SealLit_64");
    EXPECT_EQ(sprites.GetRoundedRect(64, 16.0f, 0.0f, false)->Name(), "rrect_64_16.0_0.0_False");
}

TEST(TangUiSpriteFactory, OneDecimalRoundsHalvesAwayFromZero) {
    struct Case {
        float Value;
        const char* Text;
    };
    for (const Case& c :
         {Case{2.25f, "2.3"}, Case{2.2f, "2.2"}, Case{0.0f, "0.0"}, Case{38.04f, "38.0"}, Case{-0.04f, "0.0"},
          Case{-2.25f, "-2.3"}, Case{9.96f, "10.0"}, Case{9.95f, "9.9"}}) {
        EXPECT_EQ(TangUiSpriteFactory::FormatOneDecimal(c.Value), c.Text) << c.Value;
    }
}

TEST(TangUiSpriteFactory, DestroyedSpriteCountsAsMissAndIsRegeneratedUnderSameKey) {
    TangUiSpriteFactory sprites;
    const auto first = sprites.GetCircle(64, 3.0f);
    first->Destroy();
    const auto second = sprites.GetCircle(64, 3.0f);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(second->IsAlive());
    EXPECT_EQ(second->Name(), "circle_64_3.0");
    EXPECT_EQ(sprites.GetCircle(64, 3.0f).get(), second.get());
}

TEST(TangUiSpriteFactory, TexturesAreWhiteClampedBilinearAndSpritesCentred) {
    TangUiSpriteFactory sprites;
    const auto s = sprites.GetRoundedRect(96, 28.0f, 0.0f, false);
    const auto& tex = *s->Texture();
    EXPECT_EQ(tex.Width(), 96);
    EXPECT_EQ(tex.Height(), 96);
    EXPECT_EQ(tex.Options().Filter, Qiluan::Engine::TextureFilter::Bilinear);
    EXPECT_EQ(tex.Options().Wrap, Qiluan::Engine::TextureWrap::Clamp);
    EXPECT_FALSE(tex.Options().Mipmaps);
    for (size_t i = 0; i < tex.Pixels().size(); i += 4) {
        ASSERT_EQ(tex.Pixels()[i], 255);
        ASSERT_EQ(tex.Pixels()[i + 1], 255);
        ASSERT_EQ(tex.Pixels()[i + 2], 255);
    }
    EXPECT_EQ(s->Pivot(), (glm::vec2{0.5f, 0.5f}));
    EXPECT_EQ(s->PixelsPerUnit(), 100.0f);
    // Nine-slice border: min(0.48 * size, r + border + 3.5) on every side.
    EXPECT_FLOAT_EQ(s->Border().Left, 31.5f);
    EXPECT_FLOAT_EQ(s->Border().Top, 31.5f);
    EXPECT_TRUE(sprites.GetCircle(96, 0.0f)->Border().IsZero());
}

TEST(TangUiSpriteFactory, RoundedRectRadiusIsClamped) {
    TangUiSpriteFactory sprites;
    // Radius below one behaves as one; a radius beyond size/2 - 2 as size/2 - 2 (a full circle-ish pill).
    const auto tiny = sprites.GetRoundedRect(64, 0.2f, 0.0f, false);
    const auto one = sprites.GetRoundedRect(64, 1.0f, 0.0f, false);
    EXPECT_EQ(tiny->Texture()->Pixels(), one->Texture()->Pixels());
    EXPECT_FLOAT_EQ(tiny->Border().Left, 1.0f + 3.5f);
    const auto huge = sprites.GetRoundedRect(64, 100.0f, 0.0f, false);
    const auto capped = sprites.GetRoundedRect(64, 30.0f, 0.0f, false);
    EXPECT_EQ(huge->Texture()->Pixels(), capped->Texture()->Pixels());
    EXPECT_FLOAT_EQ(huge->Border().Left, 0.48f * 64.0f);
    // The outer edge sits 1.5 px inside the texture: the edge pixels are clear, the centre full.
    EXPECT_EQ(Alpha(one, 0, 32), 0);
    EXPECT_EQ(Alpha(one, 32, 32), 255);
    EXPECT_EQ(Alpha(huge, 2, 2), 0); // a round corner
}

TEST(TangUiSpriteFactory, BorderOnlyNeedsPositiveBorder) {
    TangUiSpriteFactory sprites;
    const auto filled = sprites.GetRoundedRect(96, 24.0f, 0.0f, false);
    const auto zeroBorder = sprites.GetRoundedRect(96, 24.0f, 0.0f, true);
    EXPECT_NE(filled.get(), zeroBorder.get());
    EXPECT_EQ(filled->Texture()->Pixels(), zeroBorder->Texture()->Pixels());
    const auto band = sprites.GetRoundedRect(96, 24.0f, 2.0f, true);
    EXPECT_EQ(Alpha(band, 48, 48), 0);  // hollow centre
    EXPECT_GT(Alpha(band, 48, 2), 200); // band along the bottom edge
    EXPECT_EQ(Alpha(band, 48, 8), 0);
}

TEST(TangUiSpriteFactory, CircleDiscAndRing) {
    TangUiSpriteFactory sprites;
    const auto disc = sprites.GetCircle(128, 0.0f);
    const auto ring = sprites.GetCircle(128, 3.5f);
    EXPECT_EQ(Alpha(disc, 64, 64), 255);
    EXPECT_EQ(Alpha(ring, 64, 64), 0);
    EXPECT_GT(Alpha(ring, 64, 124), 200); // just inside the rim at the top
    EXPECT_EQ(Alpha(disc, 0, 0), 0);
    EXPECT_EQ(Alpha(disc, 127, 127), 0);
}

TEST(TangUiSpriteFactory, GlowIsTransparentOnAndBeyondInscribedCircle) {
    TangUiSpriteFactory sprites;
    const auto glow = sprites.GetSoftRadialGlow(128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const float u = (x + 0.5f - 64.0f) / 64.0f, v = (y + 0.5f - 64.0f) / 64.0f;
            if (u * u + v * v >= 1.0f) {
                ASSERT_EQ(Alpha(glow, x, y), 0) << x << "," << y;
            }
        }
    }
    EXPECT_GE(Alpha(glow, 63, 63), 250);
}

TEST(TangUiSpriteFactory, GradientAndFadeLineEnds) {
    TangUiSpriteFactory sprites;
    const auto top = sprites.GetVerticalGradient(true, 128);
    EXPECT_EQ(top->Texture()->Width(), 4);
    EXPECT_EQ(Alpha(top, 0, 127), 255);
    EXPECT_EQ(Alpha(top, 3, 0), 0);
    const auto bot = sprites.GetVerticalGradient(false, 128);
    EXPECT_EQ(Alpha(bot, 2, 0), 255);
    EXPECT_EQ(Alpha(bot, 2, 127), 0);
    for (int y = 1; y < 128; ++y) {
        ASSERT_GE(Alpha(top, 1, y), Alpha(top, 1, y - 1));
    }

    const auto line = sprites.GetHorizontalFadeLine(128);
    EXPECT_EQ(line->Texture()->Height(), 4);
    EXPECT_EQ(Alpha(line, 0, 0), 0);
    EXPECT_EQ(Alpha(line, 127, 3), 0);
    EXPECT_GE(Alpha(line, 63, 1), 250);
    EXPECT_GE(Alpha(line, 64, 1), 250);
    const auto odd = sprites.GetHorizontalFadeLine(9);
    EXPECT_EQ(Alpha(odd, 4, 0), 255);
}

TEST(TangUiSpriteFactory, GlowGradientAndFadeLineFollowTheirCurves) {
    TangUiSpriteFactory sprites;
    // Mid-range values pin the falloff curves themselves (t^3(3-2t), a^2(3-2a)(0.45+0.55a), a^2), which the
    // end checks alone would not notice.
    const auto glow = sprites.GetSoftRadialGlow(128);
    const auto top = sprites.GetVerticalGradient(true, 128);
    const auto bot = sprites.GetVerticalGradient(false, 128);
    const auto line = sprites.GetHorizontalFadeLine(128);
    struct Case {
        const SpritePtr* Sprite;
        int x, y, Alpha;
    };
    for (const Case& c :
         {Case{&glow, 80, 64, 158}, Case{&glow, 96, 64, 61}, Case{&glow, 112, 64, 9}, Case{&top, 0, 32, 24},
          Case{&top, 1, 64, 94}, Case{&top, 2, 96, 188}, Case{&bot, 3, 64, 91}, Case{&line, 16, 0, 16},
          Case{&line, 32, 1, 65}, Case{&line, 48, 2, 146}}) {
        EXPECT_EQ(Alpha(*c.Sprite, c.x, c.y), c.Alpha) << (*c.Sprite)->Name() << " at " << c.x << "," << c.y;
    }
}

TEST(TangUiSpriteFactory, AntiAliasedEdgesHaveTheirWidths) {
    TangUiSpriteFactory sprites;
    // Rounded rectangle: the outer edge lies 1.5 px inside the texture, so the second pixel sits on it.
    const auto rect = sprites.GetRoundedRect(64, 1.0f, 0.0f, false);
    EXPECT_EQ(Alpha(rect, 1, 32), 128);
    EXPECT_EQ(Alpha(rect, 2, 32), 255);
    // Icons: a band of 1.2 px either side of the edge, here across the centre dot of the empty seal.
    const auto seal = sprites.GetIcon(TangUiIconKind::SealEmpty, 128);
    const int ramp[] = {255, 242, 109, 1, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Alpha(seal, 68 + i, 64), ramp[i]) << 68 + i;
    }
}

TEST(TangUiSpriteFactory, IconShapesSitWhereTheyBelong) {
    TangUiSpriteFactory sprites;
    // One point on and one point off each icon, chosen where a mirrored, flipped, filled-instead-of-outlined
    // or misplaced part would swap them. Points are in icon units, [-1, 1] with +y up.
    struct Case {
        TangUiIconKind Kind;
        float InX, InY, OutX, OutY;
    };
    const Case cases[] = {
        {TangUiIconKind::Chapters, 0.5f, 0.3f, 0.3f, 0.3f},         // outlined squares, hollow
        {TangUiIconKind::SoundOn, 0.64f, 0.0f, 0.52f, 0.0f},        // outer wave, gap between waves
        {TangUiIconKind::SoundOff, 0.42f, 0.0f, 0.64f, 0.0f},       // cross, no wave
        {TangUiIconKind::Close, -0.3f, 0.3f, 0.0f, 0.4f},           // diagonal strokes
        {TangUiIconKind::Taiji, -0.2f, 0.37f, 0.2f, -0.37f},        // upper bulge filled, lower cut
        {TangUiIconKind::SealEmpty, 0.0f, 0.0f, 0.33f, 0.0f},       // dot, empty between
        {TangUiIconKind::SealLit, 0.3f, 0.0f, 0.55f, 0.0f},         // filled core, gap to outline
        {TangUiIconKind::StepDiamond, 0.36f, 0.0f, 0.0f, 0.0f},     // diamond with a hole
        {TangUiIconKind::CheckCircle, 0.25f, 0.13f, -0.25f, 0.13f}, // long arm to the upper right
        {TangUiIconKind::OpenDiamond, 0.58f, 0.0f, 0.0f, 0.0f},     // outline only
        {TangUiIconKind::EmblemPenglai, 0.0f, 0.56f, 0.0f, -0.5f},  // finial on top
        {TangUiIconKind::EmblemArmillary, 0.4326f, -0.0726f, 0.4326f, 0.0726f}, // ellipse tilted down-right
        {TangUiIconKind::EmblemLotusArch, 0.0f, 0.14f, 0.36f, -0.3f},           // upper half of the arch only
        {TangUiIconKind::EmblemCrescent, -0.35f, 0.1f, 0.27f, 0.1f},            // opens to the right
        {TangUiIconKind::EmblemTaijiHalo, 0.64f, 0.0f, 0.4525f, 0.4525f},       // rays on the axes
        {TangUiIconKind::EmblemTutorial, 0.0f, 0.52f, 0.0f, -0.35f}, // petal tip up, gap above the foot
        {TangUiIconKind::HintLantern, 0.48f, 0.48f, -0.48f, 0.48f},  // sparkle upper right
        {TangUiIconKind::Leaderboard, -0.44f, 0.22f, 0.44f, 0.22f},  // left bar taller than right
        {TangUiIconKind::CloudSync, 0.1f, 0.04f, 0.0f, 0.3f},        // arrow points up
        {TangUiIconKind::CodexScroll, 0.3f, 0.15f, -0.3f, 0.15f},    // text on the right page
        {TangUiIconKind::VideoPlay, 0.05f, 0.11f, -0.05f, 0.0f},     // triangle points right, hollow
    };
    const int n = 128;
    auto pixel = [&](float v) {
        return static_cast<int>((v + 1.0f) * 0.5f * n);
    };
    for (const Case& c : cases) {
        const auto icon = sprites.GetIcon(c.Kind, n);
        EXPECT_EQ(Alpha(icon, pixel(c.InX), pixel(c.InY)), 255) << icon->Name() << " on";
        EXPECT_EQ(Alpha(icon, pixel(c.OutX), pixel(c.OutY)), 0) << icon->Name() << " off";
    }
}

TEST(TangUiSpriteFactory, OutOfRangeIconIsEmptyAndEveryIconDrawsSomething) {
    TangUiSpriteFactory sprites;
    const auto none = sprites.GetIcon(static_cast<TangUiIconKind>(22), 64);
    EXPECT_EQ(none->Name(), "icon_22_64");
    EXPECT_EQ(CountOpaque(none, 1), 0);
    EXPECT_EQ(CountOpaque(sprites.GetIcon(static_cast<TangUiIconKind>(-1), 32), 1), 0);
    for (int k = 0; k < Qiluan::UI::TangUiIconKindCount; ++k) {
        const auto icon = sprites.GetIcon(static_cast<TangUiIconKind>(k), 64);
        EXPECT_GT(CountOpaque(icon), 100) << icon->Name();
        EXPECT_EQ(Alpha(icon, 0, 0), 0) << icon->Name(); // icons keep clear of the corners
    }
}

TEST(TangUiSpriteFactory, ResetGapIsAtTopWithArrowheadUpperLeft) {
    TangUiSpriteFactory sprites;
    const int n = 128;
    const auto icon = sprites.GetIcon(TangUiIconKind::Reset, n);
    auto at = [&](float deg, float r) {
        const float rad = deg * 3.14159265f / 180.0f;
        const int x = static_cast<int>((r * std::cos(rad) + 1.0f) * 0.5f * n);
        const int y = static_cast<int>((r * std::sin(rad) + 1.0f) * 0.5f * n); // row 0 is the bottom
        return Alpha(icon, x, y);
    };
    EXPECT_EQ(at(85.0f, 0.52f), 0);    // the gap, straight up
    EXPECT_EQ(at(-90.0f, 0.52f), 255); // arc at the bottom
    EXPECT_EQ(at(0.0f, 0.52f), 255);
    EXPECT_EQ(at(180.0f, 0.52f), 255);
    // The arrowhead strokes leave the 128° end towards the upper left, not the upper right.
    int left = 0, right = 0;
    for (int y = n * 3 / 4; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            (x < n / 2 ? left : right) += Alpha(icon, x, y) > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(left, right);
}

} // namespace
