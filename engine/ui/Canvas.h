// A screen-space UI canvas: the root of a UI tree, its scaler, and the layout, update, hit-test and draw-list
// passes over the tree.
#pragma once

#include "engine/Overlay.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/DrawBatching.h"
#include "engine/ui/UiContext.h"
#include "engine/ui/UiNode.h"

#include <memory>
#include <string>

namespace Qiluan::Engine::UI {

// One element's quad before it is transformed to the screen.
struct LocalQuad {
    Rect Position;
    Rect Uv;
    const TexturePtr* Texture = nullptr; // per-quad texture (glyph atlas page); else the graphic's
};

// Quads of one draw-list build before they are put in batching order.
struct DrawScratch {
    std::vector<LocalQuad> Local;
    struct Quad {
        OverlayVertex Corners[4];
    };
    struct Item {
        const UiNode* Node = nullptr;
        const TexturePtr* Texture = nullptr; // owned by a sprite or the glyph atlas; alive during the build
        std::size_t First = 0;
        std::size_t Count = 0;
        Rect Bounds;
    };
    std::vector<Quad> Quads;
    std::vector<Item> Items;
    std::vector<DrawItem> BatchItems;
    std::vector<std::size_t> Order;
    BatchScratch Batch;
};

class Canvas {
public:
    Canvas(UiContext& context, std::string name, int sortingOrder = 0);

    UiNode& Root() { return *_root; }
    const UiNode& Root() const { return *_root; }
    UiContext& Context() { return _context; }

    int SortingOrder = 0;
    CanvasScaler Scaler;
    // The least a button answers to, in canvas units, in each axis (a thumb's width): a point that misses
    // every button goes to the nearest one whose rectangle, widened to this size about its centre, holds
    // it. Neighbours share the gap between them that way, so no button takes a tap meant for another.
    // 0: exact hits only.
    float MinTouchSize = 0.0f;

    // Removes destroyed elements, notices activation changes, and runs the buttons' colour transitions.
    void Update(float unscaledDt);
    // Sizes from content, then rectangles, transforms and text lines for a screen of this many pixels.
    void Layout(glm::vec2 screenSizePx);
    // Appends every visible graphic, in drawing order, as screen-pixel quads (straight alpha).
    void BuildDrawList(OverlayBatch& out) const;

    float ScaleFactor() const { return _scaleFactor; }
    glm::vec2 Size() const { return _size; }
    glm::vec2 ScreenSize() const { return _screenSize; }

    // Screen pixel to canvas units (both with origin bottom-left, y up).
    glm::vec2 ScreenToCanvas(glm::vec2 screenPx) const;
    // Topmost raycast target under a canvas point, or null; failing a button there, the nearest button
    // within MinTouchSize (see above) of the same screen part (the root's child the point is in).
    UiNodePtr Raycast(glm::vec2 canvasPoint) const;

    // Subtree state the event system and buttons need.
    static bool GroupsAllowInteraction(const UiNode& node);

    // Preferred size of an element's content, in canvas units (text, layout group, sprite, else its size).
    glm::vec2 PreferredSize(UiNode& node);

private:
    UiNodePtr NearestButtonWithinReach(glm::vec2 canvasPoint, const UiNodePtr& exactHit) const;
    void LayoutChildren(UiNode& node);
    void ApplyFitters(UiNode& node);
    void LayoutText(UiNode& node);
    void PositionGroupChildren(UiNode& node);
    void UpdateNode(UiNode& node, bool parentActive, float dt);
    void EmitNode(const UiNode& node, float alpha, DrawScratch& out) const;

    UiContext& _context;
    std::string _name;
    UiNodePtr _root;
    float _scaleFactor = 1.0f;
    glm::vec2 _size{};
    glm::vec2 _screenSize{};
    mutable DrawScratch _scratch; // reused between builds
};

} // namespace Qiluan::Engine::UI
