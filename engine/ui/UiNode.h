// One element of the retained UI tree: a layout rectangle plus optional image, text, shadow, layout group,
// size fitter, button, fade group and pointer listeners. Children draw in sibling order, later above.
#pragma once

#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/NineSlice.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Qiluan::Engine::UI {

enum class ImageType { Simple, Sliced };

struct Image {
    SpritePtr Sprite; // none: a plain white rectangle
    ::Qiluan::Engine::Color Color{1, 1, 1, 1};
    ImageType Type = ImageType::Simple;
    AspectMode Aspect = AspectMode::Stretch;
    bool RaycastTarget = true; // false: clicks pass through
};

enum class HorizontalOverflow { Wrap, Overflow };
enum class VerticalOverflow { Truncate, Overflow };

struct Text {
    std::string Content;
    FontPtr Font;
    int FontSize = 14;
    ::Qiluan::Engine::Color Color{1, 1, 1, 1};
    TextAnchor Alignment = TextAnchor::UpperLeft;
    UI::HorizontalOverflow HorizontalOverflow = UI::HorizontalOverflow::Wrap;
    UI::VerticalOverflow VerticalOverflow = UI::VerticalOverflow::Overflow;
    float LineSpacing = 1.0f;
    bool RaycastTarget = true;
};

// Laid-out text of the last layout pass, in pixels at the canvas scale.
struct TextCache {
    std::string Content;
    const UI::Font* Font = nullptr;
    float PixelSize = 0.0f;
    float Width = -1.0f;
    float Height = -1.0f;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool Wrap = true;
    bool Truncate = false;
    float LineSpacing = 1.0f;
    std::uint64_t GlyphGeneration = 0; // of the font's atlas when the glyphs were rasterised
    TextLayoutResult Layout;
};

// Drop shadow: the graphic drawn once more underneath, offset and recoloured.
struct Shadow {
    Color EffectColor{0, 0, 0, 0.5f};
    glm::vec2 EffectDistance{1.0f, -1.0f};
};

enum class LayoutAxis { Horizontal, Vertical };

struct Padding {
    float Left = 0.0f;
    float Right = 0.0f;
    float Top = 0.0f;
    float Bottom = 0.0f;
};

// Row or column of the active children; hidden children take no room.
struct LayoutGroup {
    LayoutAxis Axis = LayoutAxis::Horizontal;
    float Spacing = 0.0f;
    UI::Padding Padding;
    TextAnchor ChildAlignment = TextAnchor::UpperLeft;
    // True: each child keeps its own size. False: children take their preferred size along the axis and
    // fill the row's thickness across it.
    bool ChildrenKeepSizes = true;
};

enum class FitMode { Unconstrained, PreferredSize };

// Sets the element's size from its content (text, or the children of its layout group).
struct ContentSizeFitter {
    FitMode HorizontalFit = FitMode::Unconstrained;
    FitMode VerticalFit = FitMode::Unconstrained;
};

// Fade group: alpha multiplies the whole subtree; can make it ignore clicks or stop being interactable.
struct CanvasGroup {
    float Alpha = 1.0f;
    bool Interactable = true;
    bool BlocksRaycasts = true;
};

// Pointer callbacks of an element; events bubble to the nearest element that handles them.
struct PointerListener {
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void()> OnDown;
    std::function<void()> OnUp;
    std::function<void()> OnClick;
    std::function<void()> OnEnable; // the element became active in the hierarchy again
};

class UiNode : public std::enable_shared_from_this<UiNode> {
public:
    explicit UiNode(std::string name) : Name(std::move(name)) {}
    ~UiNode();
    UiNode(const UiNode&) = delete;
    UiNode& operator=(const UiNode&) = delete;

    std::string Name;
    RectTransform Rect;
    std::optional<UI::Image> Image;
    std::optional<UI::Text> Text;
    std::optional<UI::Shadow> Shadow;
    std::optional<LayoutGroup> Layout;
    std::optional<ContentSizeFitter> Fitter;
    std::optional<UI::Button> Button;
    std::optional<CanvasGroup> Group;
    std::vector<PointerListener> Listeners;
    // Multiplier a button's colour transition puts on this graphic.
    Color CrossFadeTint{1, 1, 1, 1};

    // A new last child.
    UiNode& AddChild(std::string childName);
    UiNode* Parent() const { return _parent; }
    const std::vector<std::shared_ptr<UiNode>>& Children() const { return _children; }
    UiNode* FindChild(const std::string& childName) const;
    // Moves this element to the end of its parent's children (drawn above its siblings).
    void SetAsLastSibling();
    int SiblingIndex() const;
    // Re-parents this element as the new last child of `parent` (no-op onto itself or a descendant).
    void SetParent(UiNode& parent);

    bool ActiveSelf() const { return _active; }
    void SetActive(bool active) { _active = active; }
    bool ActiveInHierarchy() const;

    // Hidden at once, removed from the tree at the canvas's next update.
    void Destroy();
    bool IsDestroyed() const { return _destroyed; }
    void DestroyChildren();

    // Results of the last layout pass: rectangle in the parent's frame and the map to canvas units.
    const UI::Rect& LayoutRect() const { return _layoutRect; }
    const Affine2& LocalToCanvas() const { return _localToCanvas; }
    const TextCache& LaidOutText() const { return _textCache; }

    bool HandlesClick() const;
    bool HandlesDown() const;

private:
    friend class Canvas;
    UiNode* _parent = nullptr;
    std::vector<std::shared_ptr<UiNode>> _children;
    bool _active = true;
    bool _destroyed = false;
    bool _wasActiveInHierarchy = true;
    UI::Rect _layoutRect;
    Affine2 _localToCanvas;
    TextCache _textCache;
};

using UiNodePtr = std::shared_ptr<UiNode>;

} // namespace Qiluan::Engine::UI
