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
    SpritePtr sprite; // none: a plain white rectangle
    Color color{1, 1, 1, 1};
    ImageType type = ImageType::Simple;
    AspectMode aspect = AspectMode::Stretch;
    bool raycastTarget = true; // false: clicks pass through
};

enum class HorizontalOverflow { Wrap, Overflow };
enum class VerticalOverflow { Truncate, Overflow };

struct Text {
    std::string content;
    FontPtr font;
    int fontSize = 14;
    Color color{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Overflow;
    float lineSpacing = 1.0f;
    bool raycastTarget = true;
};

// Laid-out text of the last layout pass, in pixels at the canvas scale.
struct TextCache {
    std::string content;
    const Font* font = nullptr;
    float pixelSize = 0.0f;
    float width = -1.0f;
    float height = -1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool truncate = false;
    float lineSpacing = 1.0f;
    std::uint64_t glyphGeneration = 0; // of the font's atlas when the glyphs were rasterised
    TextLayoutResult layout;
};

// Drop shadow: the graphic drawn once more underneath, offset and recoloured.
struct Shadow {
    Color effectColor{0, 0, 0, 0.5f};
    glm::vec2 effectDistance{1.0f, -1.0f};
};

enum class LayoutAxis { Horizontal, Vertical };

struct Padding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// Row or column of the active children; hidden children take no room.
struct LayoutGroup {
    LayoutAxis axis = LayoutAxis::Horizontal;
    float spacing = 0.0f;
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    // True: each child keeps its own size. False: children take their preferred size along the axis and
    // fill the row's thickness across it.
    bool childrenKeepSizes = true;
};

enum class FitMode { Unconstrained, PreferredSize };

// Sets the element's size from its content (text, or the children of its layout group).
struct ContentSizeFitter {
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

// Fade group: alpha multiplies the whole subtree; can make it ignore clicks or stop being interactable.
struct CanvasGroup {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Pointer callbacks of an element; events bubble to the nearest element that handles them.
struct PointerListener {
    std::function<void()> onEnter;
    std::function<void()> onExit;
    std::function<void()> onDown;
    std::function<void()> onUp;
    std::function<void()> onClick;
    std::function<void()> onEnable; // the element became active in the hierarchy again
};

class UiNode : public std::enable_shared_from_this<UiNode> {
public:
    explicit UiNode(std::string name) : name(std::move(name)) {}
    ~UiNode();
    UiNode(const UiNode&) = delete;
    UiNode& operator=(const UiNode&) = delete;

    std::string name;
    RectTransform rect;
    std::optional<Image> image;
    std::optional<Text> text;
    std::optional<Shadow> shadow;
    std::optional<LayoutGroup> layout;
    std::optional<ContentSizeFitter> fitter;
    std::optional<Button> button;
    std::optional<CanvasGroup> group;
    std::vector<PointerListener> listeners;
    // Multiplier a button's colour transition puts on this graphic.
    Color crossFadeTint{1, 1, 1, 1};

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
    const Rect& LayoutRect() const { return _layoutRect; }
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
    Rect _layoutRect;
    Affine2 _localToCanvas;
    TextCache _textCache;
};

using UiNodePtr = std::shared_ptr<UiNode>;

} // namespace Qiluan::Engine::UI
