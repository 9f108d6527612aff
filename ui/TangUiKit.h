// The construction kit every screen is assembled from: named children with anchored layout rectangles,
// images of the procedural sprites, texts in the interface font, pill and circle buttons with their tints,
// click sound and hover/press scaling, and roots that follow the device's safe area.
#pragma once

#include "engine/ui/UiNode.h"
#include "ui/TangUiButtonFx.h"
#include "ui/TangUiIconKind.h"
#include "ui/TangUiSpriteFactory.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Qiluan::UI {

using Engine::Color;
using Engine::UI::TextAnchor;
using Engine::UI::UiNode;

// The parts of a pill button a screen recolours later (widgets are never destroyed while their screen lives).
struct PillButtonParts {
    UiNode& Root;
    UiNode& Background; // target graphic, receives the clicks
    UiNode& Ring;
    UiNode& Label;
};

struct CircleButtonParts {
    UiNode& Root;
    UiNode& Background;
    UiNode& Ring;
    UiNode& Icon;
};

// Screen and safe area in pixels (origin bottom-left); an empty screen or safe area means "the whole screen".
struct ScreenSafeArea {
    glm::vec2 Screen{0.0f, 0.0f};
    Engine::UI::Rect Safe{};
};

// Anchors of a safe root: the safe area over the screen; the full parent when either is empty.
void SafeRootAnchors(const ScreenSafeArea& area, glm::vec2& anchorMin, glm::vec2& anchorMax);

class TangUiKit {
public:
    // The sprites come from `sprites`, which must outlive the kit.
    TangUiKit(Engine::UI::FontPtr font, TangUiSpriteFactory& sprites)
        : _font(std::move(font)), _sprites(sprites) {}

    // Played by every button of the kit before its own action (the audio engine's UI click).
    std::function<void()> PlayUiClick;

    const Engine::UI::FontPtr& Font() const { return _font; }
    TangUiSpriteFactory& Sprites() const { return _sprites; }

    UiNode& CreateFullRect(const std::string& name, UiNode& parent);
    UiNode& CreateSafeRoot(const std::string& name, UiNode& parent);
    UiNode& CreateGradientEdge(const std::string& name, UiNode& parent, bool isTop, float heightFrac,
                               Color color);
    UiNode& CreateHorizontalRule(const std::string& name, UiNode& parent, glm::vec2 anchor, float width,
                                 float height, Color color);
    UiNode& CreateGlowRect(const std::string& name, UiNode& parent, glm::vec2 anchor, glm::vec2 size,
                           Color color);
    UiNode& CreateIconRect(const std::string& name, UiNode& parent, TangUiIconKind kind, glm::vec2 anchor,
                           glm::vec2 size, Color color);
    UiNode& CreateCenteredIcon(const std::string& name, UiNode& parent, TangUiIconKind kind, float sizePx,
                               Color color);
    UiNode& CreateOverlaySprite(const std::string& name, UiNode& parent, const Engine::UI::SpritePtr& sprite,
                                Color color);
    UiNode& CreateSlicedOverlay(const std::string& name, UiNode& parent, const Engine::UI::SpritePtr& sprite,
                                Color color);
    UiNode& CreateText(const std::string& name, UiNode& parent, const std::string& content, int fontSize,
                       Color color, TextAnchor alignment);
    UiNode& CreateTextRect(const std::string& name, UiNode& parent, const std::string& content, int fontSize,
                           Color color, TextAnchor alignment, glm::vec2 anchor, glm::vec2 size);
    UiNode& CreateCornerText(const std::string& name, UiNode& parent, const std::string& content,
                             int fontSize, Color color, TextAnchor alignment, glm::vec2 anchor,
                             glm::vec2 size, glm::vec2 anchoredPos);
    PillButtonParts CreatePillButton(const std::string& name, UiNode& parent, const std::string& label,
                                     int fontSize, Color fillCol, Color textCol, Color ringCol,
                                     glm::vec2 anchor, glm::vec2 size, std::function<void()> onClick,
                                     glm::vec2 anchoredOffset = {0.0f, 0.0f});
    CircleButtonParts CreateCircleIconButton(const std::string& name, UiNode& parent, TangUiIconKind iconKind,
                                             glm::vec2 anchor, glm::vec2 anchoredPos, float diameterPx,
                                             float iconSizePx, Color fillCol, Color ringCol, Color iconCol,
                                             std::function<void()> onClick);

    // Width in reference pixels of one line of text at a font size (estimated without a face).
    float MeasureTextWidth(const std::string& content, int fontSize) const;

    static void AddInkShadow(UiNode& node, float dist, float alpha);
    static void ApplyButtonColors(Engine::UI::Button& button);

    // Makes `root` a button whose target graphic is `target`: the tint set, the click sound, then onClick.
    void MakeButton(UiNode& root, UiNode& target, std::function<void()> onClick);
    // Hover and press scaling on `node`, advanced by UpdateButtonFx.
    TangUiButtonFx& AddButtonFx(UiNode& node, float hoverScale = 1.045f);
    void UpdateButtonFx(float unscaledDt);
    std::size_t ButtonFxCount() const { return _fx.size(); }

    // A short name under a round icon button (its root): shown for a while when IntroduceCaptions(group)
    // is called (the first time the button's screen is seen), and while the button is held down for
    // LongPressSeconds, a long press that then does not count as a tap.
    void AddIconCaption(UiNode& buttonRoot, const std::string& text, const std::string& group);
    void IntroduceCaptions(const std::string& group);
    static constexpr float CaptionIntroSeconds = 4.0f;
    static constexpr float CaptionFadeSeconds = 0.5f;
    static constexpr float LongPressSeconds = 0.5f;

    // Keeps `node`, a child of a full-screen parent (a modal's scrim), where its anchors put it, but inside
    // the safe area: its anchors are mapped into the safe rectangle now and whenever the safe area changes.
    // For what must keep its place in the tree (paths tests and scripts use) instead of moving under a safe
    // root.
    void KeepInSafeArea(UiNode& node);

    // Safe roots follow the screen: call when the screen size or the safe area changes.
    void ApplySafeArea(const ScreenSafeArea& area);
    const ScreenSafeArea& SafeArea() const { return _safeArea; }

private:
    Engine::UI::FontPtr _font;
    TangUiSpriteFactory& _sprites;
    std::vector<std::shared_ptr<TangUiButtonFx>> _fx;
    struct IconCaption {
        std::weak_ptr<UiNode> Button;
        std::weak_ptr<UiNode> Caption;
        std::string Group;
        float Intro = 0.0f; // seconds of introduction left
        float Held = 0.0f;  // seconds the button has been held down
        bool LongPress = false;
    };
    void UpdateCaptions(float unscaledDt);
    // True (once) when the click now arriving ends a long press on `buttonRoot`.
    bool SwallowLongPressClick(const UiNode& buttonRoot);

    std::vector<IconCaption> _captions;
    std::vector<std::weak_ptr<UiNode>> _safeRoots;
    struct SafeKept {
        std::weak_ptr<UiNode> Node;
        glm::vec2 AnchorMin;
        glm::vec2 AnchorMax;
    };
    std::vector<SafeKept> _safeKept;
    ScreenSafeArea _safeArea;
};

} // namespace Qiluan::UI
