// Theme tokens, title spacing, button scaling, safe roots and the font choice of the interface kit.
#include "ui/HudScreens.h"
#include "ui/TangUiButtonFx.h"
#include "ui/TangUiFonts.h"
#include "ui/TangUiKit.h"
#include "ui/TangUiText.h"
#include "ui/UiThemeTokens.h"

#include "core/TangLevelCatalog.h"

#include <gtest/gtest.h>

#include "core/TangPaletteUtil.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace Qiluan;
using UI::UiThemeTokens;

void ExpectColor(Engine::Color actual, Engine::Color expected, const char* what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " channel " << i;
    }
}

TEST(UiThemeTokens, NoLevelOrNoPaletteGivesExactlyTheDefaults) {
    EXPECT_EQ(UiThemeTokens::FromLevel(nullptr), UiThemeTokens::Default());
    Core::LevelDefinition bare;
    bare.ArchitectureTheme = Core::ArchTheme::DamingSumeruImperial;
    EXPECT_EQ(UiThemeTokens::FromLevel(&bare), UiThemeTokens::Default());
    ExpectColor(UiThemeTokens::Default().ModalSurface, {0.09f, 0.08f, 0.15f, 0.9f}, "ModalSurface");
}

TEST(UiThemeTokens, MalformedHexFallsBackPerColour) {
    Core::LevelDefinition level;
    level.Palette.SkyTopHex = "#zzzzzz";
    level.Palette.GoldTrimHex = "F2C666"; // no hash
    level.Palette.JadeAccentHex = "#12";
    level.Palette.VermilionWallHex = "";
    const UiThemeTokens t = UiThemeTokens::FromLevel(&level);
    // Fallback sky (0.1, 0.09, 0.18): B = night + (sky - night) * 0.36.
    const glm::vec3 b = glm::vec3{0.05f, 0.05f, 0.09f} +
                        (glm::vec3{0.1f, 0.09f, 0.18f} - glm::vec3{0.05f, 0.05f, 0.09f}) * 0.36f;
    ExpectColor(t.GlassFill, {b.r, b.g, b.b, 0.62f}, "GlassFill");
    ExpectColor(t.ScrimTint, {b.r * 0.75f, b.g * 0.75f, b.b * 0.75f, 1.0f}, "ScrimTint");
    const glm::vec4 gold{0.95f, 0.81f, 0.48f, 1.0f};
    ExpectColor(t.PrimaryAccent, gold + (glm::vec4{0.99f, 0.9f, 0.66f, 1.0f} - gold) * 0.22f,
                "PrimaryAccent");
    ExpectColor(t.Hairline, {t.PrimaryAccent.r, t.PrimaryAccent.g, t.PrimaryAccent.b, 0.46f}, "Hairline");
    const glm::vec3 verm{0.74f, 0.26f, 0.22f};
    const glm::vec3 fill = verm + (glm::vec3{0.76f, 0.26f, 0.21f} - verm) * 0.5f;
    ExpectColor(t.ActionFill, {fill.r, fill.g, fill.b, 0.96f}, "ActionFill");
    for (const Engine::Color& c :
         {t.GlassFill, t.ModalSurface, t.RowSurface, t.RowClearedSurface, t.ActiveGlow}) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(std::isfinite(c[i]));
        }
    }
}

TEST(UiThemeTokens, ActionFillFollowsTheArchitectureTheme) {
    const auto levels = Core::TangLevelCatalog::CreateAllLevels();
    for (const auto& level : levels) {
        const UiThemeTokens t = UiThemeTokens::FromLevel(&level);
        if (level.ArchitectureTheme == Core::ArchTheme::DamingSumeruImperial) {
            ExpectColor(t.ActionFill, {0.76f, 0.24f, 0.2f, 0.96f}, "imperial ignores its vermilion");
        }
        if (level.IsTutorial) {
            const Core::Rgba v = Core::TangPaletteUtil::ParseHex(level.Palette.VermilionWallHex, {});
            ExpectColor(
                t.ActionFill,
                {v.r + (0.76f - v.r) * 0.5f, v.g + (0.26f - v.g) * 0.5f, v.b + (0.21f - v.b) * 0.5f, 0.96f},
                "prologue from its vermilion");
        }
        EXPECT_EQ(t.TextPrimary, UiThemeTokens::Default().TextPrimary);
    }
}

TEST(SpaceChineseChars, CountsCharactersNotBytes) {
    struct Case {
        const char* In;
        const char* Out;
    };
    const Case cases[] = {
        {"第一回", "第 一 回"},
        {"丹阙折檐", "丹 阙 折 檐"},           // 12 bytes, 4 characters
        {"一二三四五六", "一 二 三 四 五 六"}, // six: still spaced
        {"一二三四五六七", "一二三四五六七"},  // seven: unchanged
        {"第 一 回", "第 一 回"},              // already spaced
        {"", ""},
        {"AB", "A B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UI::SpaceChineseChars(c.In), c.Out) << c.In;
    }
    EXPECT_EQ(UI::CountCodePoints("丹阙折檐"), 4u);
    EXPECT_EQ(UI::CountCodePoints("\xE4\xB8"), 2u); // truncated sequence: each byte counts, nothing lost
}

TEST(ShortChapterNumeral, PrologueNumeralsThenDigits) {
    EXPECT_EQ(UI::ShortChapterNumeral(0), "序");
    EXPECT_EQ(UI::ShortChapterNumeral(9), "九");
    EXPECT_EQ(UI::ShortChapterNumeral(10), "11");
}

TEST(TangUiButtonFx, QuickHoverPressCyclesNeverOvershoot) {
    auto node = std::make_shared<Engine::UI::UiNode>("Btn");
    const auto fx = UI::TangUiButtonFx::Attach(*node);
    float previous = fx->CurrentScale();
    float previousTarget = fx->TargetScale();
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            fx->Update(1.0f / 60.0f);
            const float target = fx->TargetScale();
            const float s = fx->CurrentScale();
            if (target == previousTarget) {
                // Moves monotonically towards the target and never passes it.
                EXPECT_LE(std::fabs(target - s), std::fabs(target - previous) + 1e-6f);
                EXPECT_TRUE((s - target) * (previous - target) >= -1e-9f);
            }
            previous = s;
            previousTarget = target;
            EXPECT_FLOAT_EQ(node->Rect.LocalScale.x, s);
        }
    };
    for (int cycle = 0; cycle < 2; ++cycle) {
        fx->PointerEnter();
        step(3);
        fx->PointerDown();
        step(2);
        fx->PointerUp();
        step(2);
        fx->PointerExit();
        step(3);
    }
    step(120);
    EXPECT_NEAR(fx->CurrentScale(), 1.0f, 0.001f);
    fx->PointerEnter();
    step(10);
    fx->Reenabled();
    EXPECT_EQ(fx->CurrentScale(), 1.0f);
    EXPECT_EQ(fx->TargetScale(), 1.0f);
}

TEST(SafeRoot, WholeScreenOrEmptyAreasGiveTheFullParent) {
    glm::vec2 mn, mx;
    UI::SafeRootAnchors({{1080, 1920}, {0, 0, 1080, 1920}}, mn, mx);
    EXPECT_EQ(mn, glm::vec2(0, 0));
    EXPECT_EQ(mx, glm::vec2(1, 1));
    UI::SafeRootAnchors({{0, 0}, {0, 0, 1080, 1920}}, mn, mx);
    EXPECT_EQ(mx, glm::vec2(1, 1));
    UI::SafeRootAnchors({{1080, 2400}, {}}, mn, mx);
    EXPECT_EQ(mx, glm::vec2(1, 1));
    UI::SafeRootAnchors({{1080, 2400}, {0, 60, 1080, 2220}}, mn, mx);
    EXPECT_FLOAT_EQ(mn.y, 60.0f / 2400.0f);
    EXPECT_FLOAT_EQ(mx.y, 2280.0f / 2400.0f);
}

TEST(ChineseFont, TheFaceFoundIsTheFamilyAskedFor) {
    Engine::UI::FontLibrary fonts;
    const auto font = UI::LoadChineseCalligraphyFont(fonts);
    ASSERT_TRUE(font);
    if (!font->HasFace()) {
        GTEST_SKIP() << "no fonts installed";
    }
    EXPECT_TRUE(font->HasGlyph(U'绮'));
    const auto& prefs = UI::ChineseFontPreferences();
    const bool named = std::find(prefs.begin(), prefs.end(), font->FamilyName()) != prefs.end();
    if (named) {
        EXPECT_EQ(font->FaceFamilyName(), font->FamilyName());
    }
    // A location that claims a family its file does not hold is refused, not used under the wrong name.
    Engine::UI::FontFaceLocation wrong{"STZhongsong", font->FilePath(), 0};
    EXPECT_EQ(fonts.LoadVerified(wrong, false, 36), nullptr);
    // An absent family never resolves to a substitute.
    EXPECT_FALSE(fonts.ResolveFamily("Qiluan No Such Family").has_value());
}

} // namespace

namespace {

using Engine::UI::UiNode;

// Names, anchors, drawing order and click behaviour of what the kit creates.
TEST(TangUiKit, CreateOperationsBuildWhatScreensRelyOn) {
    Engine::UI::FontLibrary fonts;
    UI::TangUiSpriteFactory sprites;
    UI::TangUiKit kit(fonts.LoadFile("", 0, 36), sprites);
    std::vector<std::string> calls;
    kit.PlayUiClick = [&] {
        calls.push_back("click");
    };
    UiNode root("Root");

    UiNode& text = kit.CreateText("T", root, "天机", 26, {1, 1, 1, 1}, Engine::UI::TextAnchor::MiddleCenter);
    EXPECT_EQ(text.Rect.OffsetMin(), glm::vec2(14, 4));
    EXPECT_EQ(text.Rect.OffsetMax(), glm::vec2(-14, -4));
    EXPECT_FALSE(text.Text->RaycastTarget);
    EXPECT_EQ(text.Text->HorizontalOverflow, Engine::UI::HorizontalOverflow::Wrap);

    UiNode& corner = kit.CreateCornerText("C", root, "一 · 丹阙折檐", 32, {1, 1, 1, 1},
                                          Engine::UI::TextAnchor::MiddleLeft, {0, 1}, {480, 44}, {44, -34});
    EXPECT_EQ(corner.Rect.Pivot, glm::vec2(0, 1));
    EXPECT_EQ(corner.Rect.AnchoredPosition, glm::vec2(44, -34));
    EXPECT_EQ(corner.Text->HorizontalOverflow, Engine::UI::HorizontalOverflow::Overflow);

    UiNode& top = kit.CreateGradientEdge("Top", root, true, 0.24f, {0, 0, 0, 1});
    EXPECT_FLOAT_EQ(top.Rect.AnchorMin.y, 0.76f);
    EXPECT_FLOAT_EQ(top.Rect.AnchorMax.y, 1.0f);
    UiNode& bottom = kit.CreateGradientEdge("Bottom", root, false, 0.15f, {0, 0, 0, 1});
    EXPECT_FLOAT_EQ(bottom.Rect.AnchorMin.y, 0.0f);
    EXPECT_FLOAT_EQ(bottom.Rect.AnchorMax.y, 0.15f);
    EXPECT_FALSE(bottom.Image->RaycastTarget);

    const UI::PillButtonParts pill =
        kit.CreatePillButton("Pill", root, "启  程", 40, {1, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 0, 0.5f},
                             {0.5f, 0.148f}, {336, 94}, [&] { calls.push_back("start"); });
    ASSERT_EQ(pill.Root.Children().size(), 3u);
    EXPECT_EQ(pill.Root.Children()[0]->Name, "Background");
    EXPECT_EQ(pill.Root.Children()[1]->Name, "Ring");
    EXPECT_EQ(pill.Root.Children()[2]->Name, "Label");
    EXPECT_TRUE(pill.Background.Image->RaycastTarget) << "the background takes the clicks";
    EXPECT_FALSE(pill.Ring.Image->RaycastTarget);
    EXPECT_EQ(pill.Background.Image->Type, Engine::UI::ImageType::Sliced);
    EXPECT_EQ(pill.Root.Button->TargetGraphic.lock().get(), &pill.Background);
    EXPECT_FLOAT_EQ(pill.Root.Button->Colors.Pressed.r, 0.84f);
    EXPECT_FLOAT_EQ(pill.Root.Button->Colors.FadeDuration, 0.12f);
    pill.Root.Button->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"click", "start"})) << "the click sound plays first";

    const UI::CircleButtonParts circle =
        kit.CreateCircleIconButton("Circle", root, UI::TangUiIconKind::Reset, {1, 1}, {-252, -72}, 72, 32,
                                   {0, 0, 0, 0.5f}, {1, 1, 1, 0.3f}, {1, 1, 1, 1}, nullptr);
    EXPECT_EQ(circle.Root.Rect.SizeDelta, glm::vec2(72, 72));
    EXPECT_EQ(circle.Icon.Rect.SizeDelta, glm::vec2(32, 32));
    EXPECT_EQ(circle.Root.Rect.AnchoredPosition, glm::vec2(-252, -72));
    circle.Root.Button->Click(); // no action: only the click sound
    EXPECT_EQ(calls.back(), "click");
    EXPECT_EQ(kit.ButtonFxCount(), 2u);
}

} // namespace

namespace {

// A modal's shell from its description: the scrim and card by name and size, a close button only when
// named, and the tinted parts following a new chapter's colours (all but what stopped following).
TEST(ModalShell, BuildsFromItsDescriptionAndItsTintsFollowTheChapter) {
    Engine::UI::FontLibrary fonts;
    UI::TangUiSpriteFactory sprites;
    UI::TangUiKit kit(fonts.LoadFile("", 0, 36), sprites);
    UiNode root("Root");
    UiThemeTokens theme = UiThemeTokens::Default();
    UI::HudGameModel model;
    UI::HudActions actions;
    const bool running = false;
    const UI::HudScreenContext ctx{kit, root, theme, model, actions, running};
    UI::ModalTints tints;

    const UI::ModalShell plain = UI::BuildModalShell(ctx, tints,
                                                     {.PanelName = "Plain",
                                                      .ScrimAlpha = 0.9f,
                                                      .CardName = "PlainCard",
                                                      .CardSize = {600.0f, 400.0f},
                                                      .RingToken = &UiThemeTokens::Hairline,
                                                      .RingAlpha = -1.0f,
                                                      .CloseName = {},
                                                      .CloseInset = 0.0f,
                                                      .CloseDiameter = 0.0f,
                                                      .CloseIcon = 0.0f});
    EXPECT_EQ(plain.Panel.Name, "Plain");
    EXPECT_EQ(plain.Panel.Parent(), &root);
    EXPECT_EQ(plain.Card.Name, "PlainCard");
    EXPECT_EQ(plain.Card.Rect.SizeDelta, glm::vec2(600, 400));
    ASSERT_EQ(plain.Card.Children().size(), 1u) << "the ring alone: no close button without a name";
    ExpectColor(plain.Panel.Image->Color, UI::WithAlpha(theme.ScrimTint, 0.9f), "scrim");
    ExpectColor(plain.Card.Children()[0]->Image->Color, theme.Hairline, "ring with the token's own alpha");

    const UI::ModalShell closable = UI::BuildModalShell(ctx, tints,
                                                        {.PanelName = "Closable",
                                                         .ScrimAlpha = 0.8f,
                                                         .CardName = "ClosableCard",
                                                         .CardSize = {800.0f, 640.0f},
                                                         .RingToken = &UiThemeTokens::PrimaryAccent,
                                                         .RingAlpha = 0.55f,
                                                         .CloseName = "CloseBtn",
                                                         .CloseInset = 68.0f,
                                                         .CloseDiameter = 64.0f,
                                                         .CloseIcon = 26.0f});
    UiNode* close = closable.Card.FindChild("CloseBtn");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->Rect.AnchoredPosition, glm::vec2(-68, -68));
    EXPECT_EQ(close->Rect.SizeDelta, glm::vec2(64, 64));
    closable.Panel.SetActive(true);
    close->Button->Click();
    EXPECT_FALSE(closable.Panel.ActiveSelf()) << "the close button hides its own modal";

    // A chapter with other colours: every tinted part follows, except a panel taken out of the tints.
    const Engine::Color keptColour{0.04f, 0.04f, 0.08f, 0.92f};
    plain.Panel.Image->Color = keptColour;
    tints.Remove(plain.Panel);
    const auto levels = Core::TangLevelCatalog::CreateAllLevels();
    theme = UiThemeTokens::FromLevel(&levels[2]);
    ASSERT_NE(theme.PrimaryAccent, UiThemeTokens::Default().PrimaryAccent);
    tints.Paint(theme);
    ExpectColor(plain.Panel.Image->Color, keptColour, "panel no longer tinted");
    ExpectColor(closable.Panel.Image->Color, UI::WithAlpha(theme.ScrimTint, 0.8f), "scrim");
    ExpectColor(closable.Card.Image->Color, theme.ModalSurface, "card");
    ExpectColor(closable.Card.Children()[0]->Image->Color, UI::WithAlpha(theme.PrimaryAccent, 0.55f), "ring");
    ExpectColor(close->FindChild("Background")->Image->Color, theme.RowSurface, "close button");
}

} // namespace
