#include "ui/TangUiKit.h"

#include "engine/ui/TextLayout.h"

#include <algorithm>

namespace Qiluan::UI {

using Engine::UI::AspectMode;
using Engine::UI::HorizontalOverflow;
using Engine::UI::Image;
using Engine::UI::ImageType;
using Engine::UI::Text;
using Engine::UI::VerticalOverflow;

namespace {

UiNode& AnchoredChild(UiNode& parent, const std::string& name, glm::vec2 anchor, glm::vec2 size,
                      glm::vec2 position = {0.0f, 0.0f}) {
    UiNode& n = parent.AddChild(name);
    n.Rect.AnchorAt(anchor, size, position);
    return n;
}

Image PassiveImage(Engine::UI::SpritePtr sprite, Color color, ImageType type = ImageType::Simple) {
    return Image{std::move(sprite), color, type, AspectMode::Stretch, false};
}

// The kit's text: wraps at its box's sides, may run past its bottom, and lets taps through to what is
// beneath.
Text KitText(const std::string& content, const Engine::UI::FontPtr& font, int fontSize, Color color,
             Engine::UI::TextAnchor alignment) {
    Text text{
        content, font, fontSize, color, alignment, HorizontalOverflow::Wrap, VerticalOverflow::Overflow};
    text.RaycastTarget = false;
    return text;
}

} // namespace

void SafeRootAnchors(const ScreenSafeArea& area, glm::vec2& anchorMin, glm::vec2& anchorMax) {
    const glm::vec2 screen = area.Screen;
    const Engine::UI::Rect& safe = area.Safe;
    if (screen.x <= 0.0f || screen.y <= 0.0f || safe.width <= 0.0f || safe.height <= 0.0f) {
        anchorMin = {0.0f, 0.0f};
        anchorMax = {1.0f, 1.0f};
        return;
    }
    anchorMin = {safe.x / screen.x, safe.y / screen.y};
    anchorMax = {(safe.x + safe.width) / screen.x, (safe.y + safe.height) / screen.y};
}

UiNode& TangUiKit::CreateFullRect(const std::string& name, UiNode& parent) {
    UiNode& n = parent.AddChild(name);
    n.Rect.Stretch();
    return n;
}

UiNode& TangUiKit::CreateSafeRoot(const std::string& name, UiNode& parent) {
    UiNode& n = CreateFullRect(name, parent);
    SafeRootAnchors(_safeArea, n.Rect.AnchorMin, n.Rect.AnchorMax);
    _safeRoots.push_back(n.weak_from_this());
    return n;
}

namespace {
// A node's design anchors (over the whole screen) mapped into the safe rectangle.
void MapIntoSafeArea(const ScreenSafeArea& area, glm::vec2 designMin, glm::vec2 designMax, UiNode& node) {
    glm::vec2 safeMin{0.0f}, safeMax{1.0f};
    SafeRootAnchors(area, safeMin, safeMax);
    node.Rect.AnchorMin = safeMin + designMin * (safeMax - safeMin);
    node.Rect.AnchorMax = safeMin + designMax * (safeMax - safeMin);
}
} // namespace

void TangUiKit::KeepInSafeArea(UiNode& node) {
    _safeKept.push_back(SafeKept{node.weak_from_this(), node.Rect.AnchorMin, node.Rect.AnchorMax});
    MapIntoSafeArea(_safeArea, node.Rect.AnchorMin, node.Rect.AnchorMax, node);
}

void TangUiKit::ApplySafeArea(const ScreenSafeArea& area) {
    _safeArea = area;
    std::erase_if(_safeRoots, [](const std::weak_ptr<UiNode>& w) { return w.expired(); });
    for (const auto& weak : _safeRoots) {
        if (auto n = weak.lock()) {
            SafeRootAnchors(_safeArea, n->Rect.AnchorMin, n->Rect.AnchorMax);
        }
    }
    std::erase_if(_safeKept, [](const SafeKept& k) { return k.Node.expired(); });
    for (const SafeKept& kept : _safeKept) {
        if (auto n = kept.Node.lock()) {
            MapIntoSafeArea(_safeArea, kept.AnchorMin, kept.AnchorMax, *n);
        }
    }
}

UiNode& TangUiKit::CreateGradientEdge(const std::string& name, UiNode& parent, bool isTop, float heightFrac,
                                      Color color) {
    UiNode& n = CreateFullRect(name, parent);
    n.Rect.AnchorMin = {0.0f, isTop ? 1.0f - heightFrac : 0.0f};
    n.Rect.AnchorMax = {1.0f, isTop ? 1.0f : heightFrac};
    n.Image = PassiveImage(_sprites.GetVerticalGradient(isTop, 128), color);
    return n;
}

UiNode& TangUiKit::CreateHorizontalRule(const std::string& name, UiNode& parent, glm::vec2 anchor,
                                        float width, float height, Color color) {
    UiNode& n = AnchoredChild(parent, name, anchor, {width, height});
    n.Image = PassiveImage(_sprites.GetHorizontalFadeLine(128), color);
    return n;
}

UiNode& TangUiKit::CreateGlowRect(const std::string& name, UiNode& parent, glm::vec2 anchor, glm::vec2 size,
                                  Color color) {
    UiNode& n = AnchoredChild(parent, name, anchor, size);
    n.Image = PassiveImage(_sprites.GetSoftRadialGlow(128), color);
    return n;
}

UiNode& TangUiKit::CreateIconRect(const std::string& name, UiNode& parent, TangUiIconKind kind,
                                  glm::vec2 anchor, glm::vec2 size, Color color) {
    UiNode& n = AnchoredChild(parent, name, anchor, size);
    n.Image = PassiveImage(_sprites.GetIcon(kind, 128), color);
    return n;
}

UiNode& TangUiKit::CreateCenteredIcon(const std::string& name, UiNode& parent, TangUiIconKind kind,
                                      float sizePx, Color color) {
    return CreateIconRect(name, parent, kind, {0.5f, 0.5f}, {sizePx, sizePx}, color);
}

UiNode& TangUiKit::CreateOverlaySprite(const std::string& name, UiNode& parent,
                                       const Engine::UI::SpritePtr& sprite, Color color) {
    UiNode& n = CreateFullRect(name, parent);
    n.Image = PassiveImage(sprite, color);
    return n;
}

UiNode& TangUiKit::CreateSlicedOverlay(const std::string& name, UiNode& parent,
                                       const Engine::UI::SpritePtr& sprite, Color color) {
    UiNode& n = CreateOverlaySprite(name, parent, sprite, color);
    n.Image->Type = ImageType::Sliced;
    return n;
}

UiNode& TangUiKit::CreateText(const std::string& name, UiNode& parent, const std::string& content,
                              int fontSize, Color color, TextAnchor alignment) {
    UiNode& n = parent.AddChild(name);
    n.Rect.Stretch({14.0f, 4.0f}, {-14.0f, -4.0f});
    n.Text = KitText(content, _font, fontSize, color, alignment);
    return n;
}

UiNode& TangUiKit::CreateTextRect(const std::string& name, UiNode& parent, const std::string& content,
                                  int fontSize, Color color, TextAnchor alignment, glm::vec2 anchor,
                                  glm::vec2 size) {
    UiNode& n = AnchoredChild(parent, name, anchor, size);
    n.Text = KitText(content, _font, fontSize, color, alignment);
    return n;
}

UiNode& TangUiKit::CreateCornerText(const std::string& name, UiNode& parent, const std::string& content,
                                    int fontSize, Color color, TextAnchor alignment, glm::vec2 anchor,
                                    glm::vec2 size, glm::vec2 anchoredPos) {
    UiNode& n = CreateTextRect(name, parent, content, fontSize, color, alignment, anchor, size);
    n.Rect.Pivot = anchor;
    n.Rect.AnchoredPosition = anchoredPos;
    n.Text->HorizontalOverflow = HorizontalOverflow::Overflow;
    return n;
}

float TangUiKit::MeasureTextWidth(const std::string& content, int fontSize) const {
    const auto size = static_cast<float>(fontSize);
    const Engine::UI::FontPtr& font = _font;
    return Engine::UI::PreferredTextWidth(Engine::UI::DecodeUtf8(content), [&font, size](char32_t c) {
        return font && font->HasFace() ? font->Advance(c, size) : Engine::UI::EstimatedAdvance(c, size);
    });
}

void TangUiKit::AddInkShadow(UiNode& node, float dist, float alpha) {
    node.Shadow = Engine::UI::Shadow{{0.03f, 0.02f, 0.06f, alpha}, {0.0f, -dist}};
}

void TangUiKit::ApplyButtonColors(Engine::UI::Button& button) {
    Engine::UI::ColorBlock& c = button.Colors;
    c.Normal = {1.0f, 1.0f, 1.0f, 1.0f};
    c.Highlighted = {1.08f, 1.08f, 1.08f, 1.0f};
    c.Pressed = {0.84f, 0.84f, 0.84f, 1.0f};
    c.Selected = {1.04f, 1.04f, 1.04f, 1.0f};
    c.Disabled = {0.6f, 0.6f, 0.6f, 0.5f};
    c.FadeDuration = 0.12f;
    button.Transition = Engine::UI::ButtonTransition::ColorTint;
}

void TangUiKit::MakeButton(UiNode& root, UiNode& target, std::function<void()> onClick) {
    root.Button = Engine::UI::Button{};
    ApplyButtonColors(*root.Button);
    root.Button->TargetGraphic = target.weak_from_this();
    root.Button->OnClick.push_back([this, &root, onClick = std::move(onClick)] {
        if (SwallowLongPressClick(root)) {
            return; // the player held it to read its name
        }
        if (PlayUiClick) {
            PlayUiClick();
        }
        if (onClick) {
            onClick();
        }
    });
}

TangUiButtonFx& TangUiKit::AddButtonFx(UiNode& node, float hoverScale) {
    _fx.push_back(TangUiButtonFx::Attach(node, hoverScale));
    return *_fx.back();
}

void TangUiKit::UpdateButtonFx(float unscaledDt) {
    std::erase_if(_fx, [](const std::shared_ptr<TangUiButtonFx>& fx) { return fx->Expired(); });
    for (const auto& fx : _fx) {
        fx->Update(unscaledDt);
    }
    UpdateCaptions(unscaledDt);
}

void TangUiKit::AddIconCaption(UiNode& buttonRoot, const std::string& text, const std::string& group) {
    UiNode& caption = AnchoredChild(buttonRoot, "Caption", {0.5f, 0.0f},
                                    {MeasureTextWidth(text, 22) + 24.0f, 34.0f}, {0.0f, -24.0f});
    caption.Image = PassiveImage(_sprites.GetRoundedRect(64, 16, 0, false), {0.06f, 0.05f, 0.1f, 0.78f});
    caption.Image->Type = ImageType::Sliced;
    caption.Group = Engine::UI::CanvasGroup{0.0f, false, false};
    UiNode& label =
        CreateText("Label", caption, text, 22, {0.98f, 0.93f, 0.8f, 1.0f}, TextAnchor::MiddleCenter);
    label.Rect.Stretch();
    label.Text->HorizontalOverflow = HorizontalOverflow::Overflow;
    caption.SetActive(false);
    _captions.push_back(IconCaption{buttonRoot.weak_from_this(), caption.weak_from_this(), group});
}

void TangUiKit::IntroduceCaptions(const std::string& group) {
    for (IconCaption& c : _captions) {
        if (c.Group == group) {
            c.Intro = CaptionIntroSeconds;
        }
    }
}

bool TangUiKit::SwallowLongPressClick(const UiNode& buttonRoot) {
    for (IconCaption& c : _captions) {
        if (c.LongPress && c.Button.lock().get() == &buttonRoot) {
            c.LongPress = false;
            return true;
        }
    }
    return false;
}

void TangUiKit::UpdateCaptions(float unscaledDt) {
    std::erase_if(_captions, [](const IconCaption& c) { return c.Button.expired() || c.Caption.expired(); });
    for (IconCaption& c : _captions) {
        const auto button = c.Button.lock();
        const auto caption = c.Caption.lock();
        const bool shown = button->ActiveInHierarchy();
        const bool down = shown && button->Button && button->Button->IsPointerDown();
        c.Held = down ? c.Held + unscaledDt : 0.0f;
        // The release that ends a long press has been heard (and its click swallowed) before this update.
        c.LongPress = down && c.Held >= LongPressSeconds;
        if (shown) {
            c.Intro = std::max(0.0f, c.Intro - unscaledDt);
        }
        const float alpha = c.LongPress ? 1.0f : std::clamp(c.Intro / CaptionFadeSeconds, 0.0f, 1.0f);
        caption->Group->Alpha = alpha;
        caption->SetActive(alpha > 0.0f);
    }
}

PillButtonParts TangUiKit::CreatePillButton(const std::string& name, UiNode& parent, const std::string& label,
                                            int fontSize, Color fillCol, Color textCol, Color ringCol,
                                            glm::vec2 anchor, glm::vec2 size, std::function<void()> onClick,
                                            glm::vec2 anchoredOffset) {
    UiNode& root = AnchoredChild(parent, name, anchor, size, anchoredOffset);
    UiNode& bg = CreateSlicedOverlay("Background", root, _sprites.GetRoundedRect(128, 38, 0, false), fillCol);
    bg.Image->RaycastTarget = true;
    bg.Shadow = Engine::UI::Shadow{{0.0f, 0.0f, 0.0f, 0.36f}, {0.0f, -6.0f}};
    UiNode& ring = CreateSlicedOverlay("Ring", root, _sprites.GetRoundedRect(128, 38, 2.2f, true), ringCol);
    UiNode& text = CreateText("Label", root, label, fontSize, textCol, TextAnchor::MiddleCenter);
    AddInkShadow(text, 1.5f, 0.35f);
    MakeButton(root, bg, std::move(onClick));
    AddButtonFx(root);
    return PillButtonParts{root, bg, ring, text};
}

CircleButtonParts TangUiKit::CreateCircleIconButton(const std::string& name, UiNode& parent,
                                                    TangUiIconKind iconKind, glm::vec2 anchor,
                                                    glm::vec2 anchoredPos, float diameterPx, float iconSizePx,
                                                    Color fillCol, Color ringCol, Color iconCol,
                                                    std::function<void()> onClick) {
    UiNode& root = AnchoredChild(parent, name, anchor, {diameterPx, diameterPx}, anchoredPos);
    UiNode& bg = CreateOverlaySprite("Background", root, _sprites.GetCircle(128, 0), fillCol);
    bg.Image->RaycastTarget = true;
    bg.Shadow = Engine::UI::Shadow{{0.0f, 0.0f, 0.0f, 0.32f}, {0.0f, -4.0f}};
    UiNode& ring = CreateOverlaySprite("Ring", root, _sprites.GetCircle(128, 2.8f), ringCol);
    UiNode& icon = CreateCenteredIcon("Icon", root, iconKind, iconSizePx, iconCol);
    MakeButton(root, bg, std::move(onClick));
    AddButtonFx(root);
    return CircleButtonParts{root, bg, ring, icon};
}

} // namespace Qiluan::UI
