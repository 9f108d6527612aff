// Layout passes of a canvas: content sizes bottom-up, then rectangles and transforms top-down.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Engine::UI {

namespace {

// Glyphs are rasterised at the size they cover on screen, so text is crisp at every canvas scale.
float PixelSize(const Text& t, float factor) {
    return std::max(1.0f, static_cast<float>(t.FontSize) * factor);
}

AdvanceFunction AdvanceOf(const Text& t, float pixelSize) {
    Font* font = t.Font.get();
    return [font, pixelSize](char32_t c) {
        return font ? font->Advance(c, pixelSize) : EstimatedAdvance(c, pixelSize);
    };
}

FontMetrics MetricsOf(const Text& t, float pixelSize) {
    return t.Font ? t.Font->Metrics(pixelSize) : EstimatedMetrics(pixelSize);
}

// Measuring, fitting and placing share this test, so a skipped child takes no room and keeps the
// rectangle from its last layout.
bool VisibleChild(const UiNode& n) {
    return n.ActiveSelf() && !n.IsDestroyed();
}

} // namespace

glm::vec2 Canvas::PreferredSize(UiNode& node) {
    if (node.Text) {
        const Text& t = *node.Text;
        const float px = PixelSize(t, _scaleFactor);
        const std::u32string chars = DecodeUtf8(t.Content);
        const float width = PreferredTextWidth(chars, AdvanceOf(t, px));
        const auto lines = static_cast<float>(std::count(chars.begin(), chars.end(), U'\n') + 1);
        const FontMetrics m = MetricsOf(t, px);
        const float height = (lines - 1.0f) * m.LineHeight * t.LineSpacing + m.LineHeight;
        return {width / _scaleFactor, height / _scaleFactor};
    }
    if (node.Layout) {
        const LayoutGroup& g = *node.Layout;
        const bool horizontal = g.Axis == LayoutAxis::Horizontal;
        float along = 0.0f, across = 0.0f;
        int count = 0;
        for (const auto& c : node.Children()) {
            if (!VisibleChild(*c)) {
                continue;
            }
            const glm::vec2 s = g.ChildrenKeepSizes ? c->Rect.SizeDelta : PreferredSize(*c);
            along += horizontal ? s.x : s.y;
            across = std::max(across, horizontal ? s.y : s.x);
            ++count;
        }
        if (count > 1) {
            along += g.Spacing * static_cast<float>(count - 1);
        }
        const float padAlong =
            horizontal ? g.Padding.Left + g.Padding.Right : g.Padding.Top + g.Padding.Bottom;
        const float padAcross =
            horizontal ? g.Padding.Top + g.Padding.Bottom : g.Padding.Left + g.Padding.Right;
        return horizontal ? glm::vec2{along + padAlong, across + padAcross}
                          : glm::vec2{across + padAcross, along + padAlong};
    }
    if (node.Image && node.Image->Sprite && node.Image->Sprite->IsAlive()) {
        const Sprite& s = *node.Image->Sprite;
        const float k = Scaler.ReferencePixelsPerUnit / std::max(s.PixelsPerUnit(), 0.0001f);
        return {s.PixelRect().width * k, s.PixelRect().height * k};
    }
    return node.Rect.SizeDelta;
}

void Canvas::ApplyFitters(UiNode& node) {
    for (const auto& c : node.Children()) {
        if (VisibleChild(*c)) {
            ApplyFitters(*c);
        }
    }
    if (!node.Fitter) {
        return;
    }
    const bool fitW = node.Fitter->HorizontalFit == FitMode::PreferredSize;
    const bool fitH = node.Fitter->VerticalFit == FitMode::PreferredSize;
    if (!fitW && !fitH) {
        return;
    }
    const glm::vec2 preferred = PreferredSize(node);
    // The size follows the content for point anchors; a stretched axis keeps its anchor span.
    const glm::vec2 span = node.Rect.AnchorMax - node.Rect.AnchorMin;
    if (fitW && span.x == 0.0f) {
        node.Rect.SizeDelta.x = preferred.x;
    }
    if (fitH && span.y == 0.0f) {
        node.Rect.SizeDelta.y = preferred.y;
    }
}

void Canvas::PositionGroupChildren(UiNode& node) {
    const LayoutGroup& g = *node.Layout;
    const bool horizontal = g.Axis == LayoutAxis::Horizontal;
    const Rect& r = node._layoutRect;
    const float innerW = r.width - g.Padding.Left - g.Padding.Right;
    const float innerH = r.height - g.Padding.Top - g.Padding.Bottom;

    std::vector<std::pair<UiNode*, glm::vec2>> items;
    float total = 0.0f;
    for (const auto& c : node.Children()) {
        if (!VisibleChild(*c)) {
            continue; // hidden children take no room
        }
        glm::vec2 size = g.ChildrenKeepSizes ? c->Rect.SizeDelta : PreferredSize(*c);
        if (!g.ChildrenKeepSizes) {
            (horizontal ? size.y : size.x) = horizontal ? innerH : innerW;
        }
        total += horizontal ? size.x : size.y;
        items.emplace_back(c.get(), size);
    }
    if (items.size() > 1) {
        total += g.Spacing * static_cast<float>(items.size() - 1);
    }

    const float ax = AlignX(g.ChildAlignment), ay = AlignYFromTop(g.ChildAlignment);
    // Cursor runs from the left (horizontal) or from the top (vertical) of the inner area.
    float cursor =
        horizontal ? g.Padding.Left + (innerW - total) * ax : g.Padding.Top + (innerH - total) * ay;
    for (auto& [child, size] : items) {
        const float left = horizontal ? cursor : g.Padding.Left + (innerW - size.x) * ax;
        const float top = horizontal ? g.Padding.Top + (innerH - size.y) * ay : cursor;
        RectTransform& t = child->Rect;
        t.AnchorMin = t.AnchorMax = {0.0f, 1.0f};
        t.SizeDelta = size;
        t.AnchoredPosition = {left + size.x * t.Pivot.x, -top - size.y * (1.0f - t.Pivot.y)};
        cursor += (horizontal ? size.x : size.y) + g.Spacing;
    }
}

void Canvas::LayoutText(UiNode& node) {
    const Text& t = *node.Text;
    TextCache& cache = node._textCache;
    const float px = PixelSize(t, _scaleFactor);
    const float w = node._layoutRect.width * _scaleFactor;
    const float h = node._layoutRect.height * _scaleFactor;
    const bool wrap = t.HorizontalOverflow == HorizontalOverflow::Wrap;
    const bool truncate = t.VerticalOverflow == VerticalOverflow::Truncate;
    const std::uint64_t generation = t.Font ? t.Font->GlyphGeneration() : 0;
    if (cache.Content == t.Content && cache.Font == t.Font.get() && cache.PixelSize == px &&
        cache.Width == w && cache.Height == h && cache.Alignment == t.Alignment && cache.Wrap == wrap &&
        cache.Truncate == truncate && cache.LineSpacing == t.LineSpacing &&
        cache.GlyphGeneration == generation) {
        return;
    }
    const FontMetrics m = MetricsOf(t, px);
    TextLayoutSettings s;
    s.Width = w;
    s.Height = h;
    s.Alignment = t.Alignment;
    s.Wrap = wrap;
    s.TruncateVertical = truncate;
    s.LineHeight = m.LineHeight;
    // Centre the glyph body (ascender to descender) inside each line.
    s.Ascender = m.Ascender + (m.LineHeight - (m.Ascender - m.Descender)) * 0.5f;
    s.LineSpacing = t.LineSpacing;
    cache.Layout = UI::LayoutText(DecodeUtf8(t.Content), s, AdvanceOf(t, px));
    cache.Content = t.Content;
    cache.Font = t.Font.get();
    cache.PixelSize = px;
    cache.Width = w;
    cache.Height = h;
    cache.Alignment = t.Alignment;
    cache.Wrap = wrap;
    cache.Truncate = truncate;
    cache.LineSpacing = t.LineSpacing;
    cache.GlyphGeneration = generation;
    // Rasterise now, so the atlas is complete before any quad takes its texture coordinates.
    if (t.Font) {
        for (const auto& g : cache.Layout.Glyphs) {
            t.Font->Glyph(g.Codepoint, px);
        }
    }
}

void Canvas::LayoutChildren(UiNode& node) {
    if (node.Layout) {
        PositionGroupChildren(node);
    }
    for (const auto& cp : node.Children()) {
        UiNode& c = *cp;
        if (!VisibleChild(c)) {
            continue;
        }
        c._layoutRect = ComputeRect(c.Rect, node._layoutRect);
        c._localToCanvas = node._localToCanvas * LocalToParent(c.Rect, c._layoutRect);
        if (c.Text) {
            LayoutText(c);
        }
        LayoutChildren(c);
    }
}

void Canvas::Layout(glm::vec2 screenSizePx) {
    _screenSize = screenSizePx;
    _scaleFactor = Scaler.ScaleFactor(screenSizePx.x, screenSizePx.y);
    _size = {screenSizePx.x / _scaleFactor, screenSizePx.y / _scaleFactor};
    ApplyFitters(*_root);
    _root->_layoutRect = {0.0f, 0.0f, _size.x, _size.y};
    _root->_localToCanvas = {};
    if (_root->Text) {
        LayoutText(*_root);
    }
    LayoutChildren(*_root);
}

} // namespace Qiluan::Engine::UI
