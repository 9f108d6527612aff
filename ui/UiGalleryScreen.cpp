#include "ui/UiGalleryScreen.h"

#include "engine/ui/UiOverlay.h"

#include "ui/TangUiFonts.h"
#include "ui/TangUiSpriteFactory.h"
#include "ui/UiTexts.h"

#include <string>

namespace Qiluan::UI::Gallery {

using namespace Engine::UI;
using Engine::Color;

namespace {

constexpr Color Gold{0.96f, 0.83f, 0.5f, 1.0f};
constexpr Color Jade{0.38f, 0.92f, 0.78f, 1.0f};
constexpr Color Vermilion{0.75f, 0.26f, 0.22f, 0.96f};
constexpr Color TextPrimary{0.98f, 0.95f, 0.89f, 1.0f};
constexpr Color Glass{0.08f, 0.07f, 0.14f, 0.56f};
constexpr Color Hairline{0.96f, 0.83f, 0.5f, 0.36f};
constexpr Color Modal{0.09f, 0.08f, 0.15f, 0.9f};
constexpr Color Row{0.14f, 0.12f, 0.21f, 0.78f};

Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

// Places a node by its centre, in reference pixels of a 1080 x 1920 canvas (origin bottom-left).
UiNode& At(UiNode& parent, const std::string& name, float cx, float cy, float w, float h) {
    UiNode& n = parent.AddChild(name);
    n.Rect.AnchorAt({0.5f, 0.5f}, {w, h}, {cx - 540.0f, cy - 960.0f});
    return n;
}

UiNode& SpriteAt(UiNode& parent, const std::string& name, const SpritePtr& sprite, Color color, float cx,
                 float cy, float w, float h, bool sliced = false) {
    UiNode& n = At(parent, name, cx, cy, w, h);
    n.Image =
        Image{sprite, color, sliced ? ImageType::Sliced : ImageType::Simple, AspectMode::Stretch, false};
    return n;
}

UiNode& Overlay(UiNode& parent, const std::string& name, const SpritePtr& sprite, Color color, bool sliced) {
    UiNode& n = parent.AddChild(name);
    n.Rect.Stretch();
    n.Image =
        Image{sprite, color, sliced ? ImageType::Sliced : ImageType::Simple, AspectMode::Stretch, false};
    return n;
}

UiNode& TextIn(UiNode& parent, const std::string& name, const FontPtr& font, const std::string& content,
               int size, Color color, TextAnchor align) {
    UiNode& n = parent.AddChild(name);
    n.Rect.Stretch({14, 4}, {-14, -4});
    n.Text = Text{content, font, size, color, align, HorizontalOverflow::Wrap, VerticalOverflow::Overflow,
                  1.0f,    false};
    return n;
}

UiNode& TextAt(UiNode& parent, const std::string& name, const FontPtr& font, const std::string& content,
               int size, Color color, TextAnchor align, float cx, float cy, float w, float h) {
    UiNode& n = At(parent, name, cx, cy, w, h);
    n.Text = Text{content, font, size, color, align, HorizontalOverflow::Wrap, VerticalOverflow::Overflow,
                  1.0f,    false};
    return n;
}

void InkShadow(UiNode& n, float dist, float alpha) {
    n.Shadow = Shadow{{0.03f, 0.02f, 0.06f, alpha}, {0, -dist}};
}

// Hover grows and press shrinks the button, so the gallery shows the pointer states at a glance.
void AddPressScale(UiNode& root) {
    auto* node = &root;
    auto state = std::make_shared<std::pair<bool, bool>>(false, false); // hovered, pressed
    auto apply = [node, state] {
        const float s = state->second ? 0.93f : (state->first ? 1.045f : 1.0f);
        node->Rect.LocalScale = {s, s};
    };
    PointerListener l;
    l.OnEnter = [state, apply] {
        state->first = true, apply();
    };
    l.OnExit = [state, apply] {
        *state = {false, false}, apply();
    };
    l.OnDown = [state, apply] {
        state->second = true, apply();
    };
    l.OnUp = [state, apply] {
        state->second = false, apply();
    };
    root.Listeners.push_back(l);
}

void TintButton(UiNode& root, UiNode& target) {
    root.Button = Button{};
    root.Button->Colors = {{1, 1, 1, 1},
                           {1.08f, 1.08f, 1.08f, 1},
                           {0.84f, 0.84f, 0.84f, 1},
                           {1.04f, 1.04f, 1.04f, 1},
                           {0.6f, 0.6f, 0.6f, 0.5f},
                           1.0f,
                           0.12f};
    root.Button->TargetGraphic = target.shared_from_this();
    AddPressScale(root);
}

UiNode& PillButton(TangUiSpriteFactory& sprites, UiNode& parent, const FontPtr& font,
                   const std::string& label, float cx, float cy) {
    UiNode& root = At(parent, "PillBtn", cx, cy, 336, 94);
    UiNode& bg = Overlay(root, "Bg", sprites.GetRoundedRect(128, 38, 0, false), Vermilion, true);
    bg.Image->RaycastTarget = true;
    bg.Shadow = Shadow{{0, 0, 0, 0.36f}, {0, -6}};
    Overlay(root, "Ring", sprites.GetRoundedRect(128, 38, 2.2f, true), WithAlpha(Gold, 0.58f), true);
    UiNode& text = TextIn(root, "Label", font, label, 40, TextPrimary, TextAnchor::MiddleCenter);
    InkShadow(text, 1.5f, 0.35f);
    TintButton(root, bg);
    return root;
}

UiNode& CircleButton(TangUiSpriteFactory& sprites, UiNode& parent, TangUiIconKind kind, Color iconColor,
                     float cx, float cy, float diameter, float iconSize) {
    UiNode& root = At(parent, "CircleBtn", cx, cy, diameter, diameter);
    UiNode& bg = Overlay(root, "Bg", sprites.GetCircle(128, 0), Glass, false);
    bg.Image->RaycastTarget = true;
    bg.Shadow = Shadow{{0, 0, 0, 0.32f}, {0, -4}};
    Overlay(root, "Ring", sprites.GetCircle(128, 2.8f), Hairline, false);
    UiNode& icon = root.AddChild("Icon");
    icon.Rect.AnchorAt({0.5f, 0.5f}, {iconSize, iconSize});
    icon.Image = Image{sprites.GetIcon(kind, 128), iconColor, ImageType::Simple, AspectMode::Stretch, false};
    TintButton(root, bg);
    return root;
}

} // namespace

const std::vector<std::string>& PreferredFontFamilies() {
    return ChineseFontPreferences();
}

GalleryTargets BuildUiGallery(Canvas& canvas, const FontPtr& font) {
    // The gallery's own sprites: they live on in its widgets after the factory is gone.
    TangUiSpriteFactory sprites;
    UiNode& root = canvas.Root();
    UiNode& backdrop = root.AddChild("Backdrop");
    backdrop.Rect.Stretch();
    backdrop.Image = Image{nullptr, {0.1f, 0.085f, 0.17f, 1}, ImageType::Simple, AspectMode::Stretch, false};
    UiNode& topEdge = root.AddChild("TopVignette");
    topEdge.Rect.AnchorMin = {0, 0.76f};
    topEdge.Rect.AnchorMax = {1, 1};
    topEdge.Rect.SizeDelta = {0, 0};
    topEdge.Image = Image{sprites.GetVerticalGradient(true, 128),
                          {0.04f, 0.03f, 0.08f, 0.7f},
                          ImageType::Simple,
                          AspectMode::Stretch,
                          false};

    UiNode& title = TextAt(root, "MainTitle", font, Texts::GameTitle, 98, Gold, TextAnchor::MiddleCenter, 540,
                           1830, 880, 128);
    InkShadow(title, 4, 0.82f);

    // Every icon at 128 px, six to a row, with its name; then all of them again at 64 px.
    for (int k = 0; k < TangUiIconKindCount; ++k) {
        const auto kind = static_cast<TangUiIconKind>(k);
        const float cx = 140.0f + static_cast<float>(k % 6) * 160.0f;
        const float cy = 1672.0f - static_cast<float>(k / 6) * 156.0f;
        SpriteAt(root, "Icon128", sprites.GetIcon(kind, 128), Gold, cx, cy, 128, 128);
        TextAt(root, "IconName", font, TangUiIconKindName(kind), 16, WithAlpha(TextPrimary, 0.7f),
               TextAnchor::MiddleCenter, cx, cy - 72, 156, 22);
    }
    for (int k = 0; k < TangUiIconKindCount; ++k) {
        const float cx = 80.0f + static_cast<float>(k % 11) * 92.0f;
        const float cy = 1064.0f - static_cast<float>(k / 11) * 80.0f;
        SpriteAt(root, "Icon64", sprites.GetIcon(static_cast<TangUiIconKind>(k), 64), Jade, cx, cy, 64, 64);
    }

    // The plain shapes, each at its native size.
    const float shapesY = 860;
    SpriteAt(root, "RRectFilled", sprites.GetRoundedRect(128, 38, 0, false), Row, 90, shapesY, 128, 128);
    SpriteAt(root, "RRectBorder", sprites.GetRoundedRect(128, 22, 2.6f, true), Gold, 230, shapesY, 128, 128);
    SpriteAt(root, "Disc", sprites.GetCircle(96, 0), Vermilion, 360, shapesY, 96, 96);
    SpriteAt(root, "Ring", sprites.GetCircle(128, 3.5f), Jade, 480, shapesY, 128, 128);
    SpriteAt(root, "Glow", sprites.GetSoftRadialGlow(128), Gold, 620, shapesY, 128, 128);
    SpriteAt(root, "Gradient", sprites.GetVerticalGradient(true, 128), TextPrimary, 760, shapesY, 96, 128);
    SpriteAt(root, "FadeLine", sprites.GetHorizontalFadeLine(128), Gold, 930, shapesY, 240, 4);

    // One 96 px rounded rectangle drawn nine-sliced at three sizes.
    const auto panel = sprites.GetRoundedRect(96, 28, 0, false);
    const auto panelRing = sprites.GetRoundedRect(96, 28, 2, true);
    const float panelY = 680;
    const float panelX[3] = {130, 390, 770};
    const glm::vec2 panelSize[3] = {{180, 110}, {300, 150}, {420, 200}};
    for (int i = 0; i < 3; ++i) {
        UiNode& p =
            SpriteAt(root, "Panel", panel, Modal, panelX[i], panelY, panelSize[i].x, panelSize[i].y, true);
        Overlay(p, "Ring", panelRing, WithAlpha(Gold, 0.45f), true);
        TextIn(p, "Size", font,
               std::to_string(static_cast<int>(panelSize[i].x)) + " × " +
                   std::to_string(static_cast<int>(panelSize[i].y)),
               22, WithAlpha(TextPrimary, 0.76f), TextAnchor::MiddleCenter);
    }

    // Buttons that react to hover and press.
    GalleryTargets targets{{300 - 540, 500 - 960}, {620 - 540, 500 - 960}};
    PillButton(sprites, root, font, Texts::StartButton, 300, 500);
    CircleButton(sprites, root, TangUiIconKind::Reset, Gold, 620, 500, 96, 44);
    CircleButton(sprites, root, TangUiIconKind::SoundOn, TextPrimary, 740, 500, 96, 44);

    // Horizontal layout: seal pips and a step pill whose width follows its number.
    UiNode& strip = At(root, "StatusStrip", 800, 500, 300, 46);
    strip.Rect.Pivot = {0, 0.5f}; // the row grows rightwards from x = 800
    strip.Layout = LayoutGroup{LayoutAxis::Horizontal, 10, {}, TextAnchor::MiddleLeft, true};
    for (int i = 0; i < 3; ++i) {
        UiNode& pip = strip.AddChild("SealPip_" + std::to_string(i));
        pip.Rect.SizeDelta = {30, 30};
        pip.Image =
            Image{sprites.GetIcon(i < 2 ? TangUiIconKind::SealLit : TangUiIconKind::SealEmpty, 64),
                  i < 2 ? Jade : WithAlpha(Gold, 0.6f), ImageType::Simple, AspectMode::Stretch, false};
    }
    UiNode& hiddenPip = strip.AddChild("HiddenPip");
    hiddenPip.Rect.SizeDelta = {30, 30};
    hiddenPip.SetActive(false);
    UiNode& step = strip.AddChild("StepPill");
    step.Rect.SizeDelta = {92, 40};
    step.Image =
        Image{sprites.GetRoundedRect(64, 16, 0, false), Glass, ImageType::Sliced, AspectMode::Stretch, false};
    step.Layout = LayoutGroup{LayoutAxis::Horizontal, 8, {14, 16, 0, 0}, TextAnchor::MiddleCenter, true};
    step.Fitter = ContentSizeFitter{FitMode::PreferredSize, FitMode::Unconstrained};
    UiNode& glyph = step.AddChild("StepGlyph");
    glyph.Rect.SizeDelta = {16, 16};
    glyph.Image = Image{sprites.GetIcon(TangUiIconKind::StepDiamond, 64), Gold, ImageType::Simple,
                        AspectMode::Stretch, false};
    UiNode& moves = step.AddChild("HudMoves");
    moves.Rect.SizeDelta = {20, 40};
    moves.Text = Text{"128",
                      font,
                      26,
                      TextPrimary,
                      TextAnchor::MiddleLeft,
                      HorizontalOverflow::Overflow,
                      VerticalOverflow::Overflow,
                      1.0f,
                      false};
    moves.Fitter = ContentSizeFitter{FitMode::PreferredSize, FitMode::Unconstrained};

    // Vertical layout: a column of rows, one hidden.
    UiNode& column = At(root, "Column", 230, 250, 400, 300);
    column.Layout = LayoutGroup{LayoutAxis::Vertical, 14, {}, TextAnchor::UpperCenter, true};
    for (int i = 0; i < 4; ++i) {
        UiNode& r = column.AddChild("Row");
        r.Rect.SizeDelta = {i == 1 ? 400.0f : 360.0f, 76};
        r.Image = Image{sprites.GetRoundedRect(128, 22, 0, false), i == 1 ? Row : Modal, ImageType::Sliced,
                        AspectMode::Stretch, false};
        TextIn(r, "Label", font, Texts::SampleChapterRows[static_cast<std::size_t>(i)], 30,
               i == 1 ? Gold : TextPrimary, TextAnchor::MiddleLeft);
        if (i == 2) {
            r.SetActive(false);
        }
    }

    // Text: a centred two-line poem, a wrapped codex sentence, and three alignments.
    UiNode& poem = TextAt(root, "IntroPoem", font, Texts::IntroPoemPlaceholder, 38,
                          WithAlpha(TextPrimary, 0.82f), TextAnchor::MiddleCenter, 790, 330, 440, 128);
    InkShadow(poem, 2, 0.5f);
    UiNode& codexCard =
        SpriteAt(root, "CodexCard", sprites.GetRoundedRect(128, 22, 0, false), Row, 790, 160, 500, 170, true);
    UiNode& body = codexCard.AddChild("ItemBody");
    body.Rect.Stretch({16, 10}, {-16, -10});
    body.Text = Text{
        Texts::CodexRulesTutorial,  font, 22,   TextPrimary, TextAnchor::UpperLeft, HorizontalOverflow::Wrap,
        VerticalOverflow::Overflow, 1.0f, false};
    const TextAnchor aligns[3] = {TextAnchor::UpperLeft, TextAnchor::MiddleCenter, TextAnchor::LowerRight};
    for (int i = 0; i < 3; ++i) {
        UiNode& box = SpriteAt(root, "AlignBox", sprites.GetRoundedRect(64, 12, 1.8f, true),
                               WithAlpha(Gold, 0.5f), 100 + static_cast<float>(i) * 170, 50, 150, 80, true);
        TextIn(box, "Text", font, Texts::SampleAlignments[static_cast<std::size_t>(i)], 20, TextPrimary,
               aligns[i]);
    }
    return targets;
}

std::optional<Engine::Image> RenderGalleryShot(Engine::App& app, UiOverlay& ui, glm::vec2 screen,
                                               const GalleryTargets& targets, const GalleryPointer& pointer) {
    app.Device().Resize({static_cast<int>(screen.x), static_cast<int>(screen.y)});
    const Canvas& canvas = *ui.Canvases().front();
    Engine::OverlayBatch& overlay = app.GetEngine().Overlay();
    // Half a second of frames lets layout settle and the buttons' colour fades finish.
    for (int frame = 0; frame < 30; ++frame) {
        ui.Update(1.0f / 60.0f, screen);
        const glm::vec2 target = pointer.OnCircleButton ? targets.CircleButton : targets.PillButton;
        const float f = canvas.ScaleFactor();
        const glm::vec2 where{screen.x * 0.5f + target.x * f, screen.y * 0.5f + target.y * f};
        ui.ProcessPointer({pointer.Present ? where : glm::vec2{1, 1}, pointer.Present, pointer.Down});
    }
    ui.Update(1.0f / 60.0f, screen);
    overlay.Clear();
    ui.Draw(overlay);
    return app.RenderAndCapture();
}

} // namespace Qiluan::UI::Gallery
