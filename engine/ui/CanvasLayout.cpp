// Layout passes of a canvas: content sizes bottom-up, then rectangles and transforms top-down.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Engine::UI {

namespace {

// Glyphs are rasterised at the size they cover on screen, so text is crisp at every canvas scale.
float PixelSize(const Text& t, float factor) {
    return std::max(1.0f, static_cast<float>(t.fontSize) * factor);
}

AdvanceFunction AdvanceOf(const Text& t, float pixelSize) {
    Font* font = t.font.get();
    return [font, pixelSize](char32_t c) {
        return font ? font->Advance(c, pixelSize) : EstimatedAdvance(c, pixelSize);
    };
}

FontMetrics MetricsOf(const Text& t, float pixelSize) {
    return t.font ? t.font->Metrics(pixelSize) : EstimatedMetrics(pixelSize);
}

bool VisibleChild(const UiNode& n) {
    return n.ActiveSelf() && !n.IsDestroyed();
}

} // namespace

glm::vec2 Canvas::PreferredSize(UiNode& node) {
    if (node.text) {
        const Text& t = *node.text;
        const float px = PixelSize(t, _scaleFactor);
        const std::u32string chars = DecodeUtf8(t.content);
        const float width = PreferredTextWidth(chars, AdvanceOf(t, px));
        const auto lines = static_cast<float>(std::count(chars.begin(), chars.end(), U'\n') + 1);
        const FontMetrics m = MetricsOf(t, px);
        const float height = (lines - 1.0f) * m.lineHeight * t.lineSpacing + m.lineHeight;
        return {width / _scaleFactor, height / _scaleFactor};
    }
    if (node.layout) {
        const LayoutGroup& g = *node.layout;
        const bool horizontal = g.axis == LayoutAxis::Horizontal;
        float along = 0.0f, across = 0.0f;
        int count = 0;
        for (const auto& c : node.Children()) {
            if (!VisibleChild(*c)) {
                continue;
            }
            const glm::vec2 s = g.childrenKeepSizes ? c->rect.sizeDelta : PreferredSize(*c);
            along += horizontal ? s.x : s.y;
            across = std::max(across, horizontal ? s.y : s.x);
            ++count;
        }
        if (count > 1) {
            along += g.spacing * static_cast<float>(count - 1);
        }
        const float padAlong =
            horizontal ? g.padding.left + g.padding.right : g.padding.top + g.padding.bottom;
        const float padAcross =
            horizontal ? g.padding.top + g.padding.bottom : g.padding.left + g.padding.right;
        return horizontal ? glm::vec2{along + padAlong, across + padAcross}
                          : glm::vec2{across + padAcross, along + padAlong};
    }
    if (node.image && node.image->sprite && node.image->sprite->IsAlive()) {
        const Sprite& s = *node.image->sprite;
        const float k = scaler.referencePixelsPerUnit / std::max(s.PixelsPerUnit(), 0.0001f);
        return {s.PixelRect().width * k, s.PixelRect().height * k};
    }
    return node.rect.sizeDelta;
}

void Canvas::ApplyFitters(UiNode& node) {
    for (const auto& c : node.Children()) {
        if (VisibleChild(*c)) {
            ApplyFitters(*c);
        }
    }
    if (!node.fitter) {
        return;
    }
    const bool fitW = node.fitter->horizontalFit == FitMode::PreferredSize;
    const bool fitH = node.fitter->verticalFit == FitMode::PreferredSize;
    if (!fitW && !fitH) {
        return;
    }
    const glm::vec2 preferred = PreferredSize(node);
    // The size follows the content for point anchors; a stretched axis keeps its anchor span.
    const glm::vec2 span = node.rect.anchorMax - node.rect.anchorMin;
    if (fitW && span.x == 0.0f) {
        node.rect.sizeDelta.x = preferred.x;
    }
    if (fitH && span.y == 0.0f) {
        node.rect.sizeDelta.y = preferred.y;
    }
}

void Canvas::PositionGroupChildren(UiNode& node) {
    const LayoutGroup& g = *node.layout;
    const bool horizontal = g.axis == LayoutAxis::Horizontal;
    const Rect& r = node._layoutRect;
    const float innerW = r.width - g.padding.left - g.padding.right;
    const float innerH = r.height - g.padding.top - g.padding.bottom;

    std::vector<std::pair<UiNode*, glm::vec2>> items;
    float total = 0.0f;
    for (const auto& c : node.Children()) {
        if (!VisibleChild(*c)) {
            continue; // hidden children take no room
        }
        glm::vec2 size = g.childrenKeepSizes ? c->rect.sizeDelta : PreferredSize(*c);
        if (!g.childrenKeepSizes) {
            (horizontal ? size.y : size.x) = horizontal ? innerH : innerW;
        }
        total += horizontal ? size.x : size.y;
        items.emplace_back(c.get(), size);
    }
    if (items.size() > 1) {
        total += g.spacing * static_cast<float>(items.size() - 1);
    }

    const float ax = AlignX(g.childAlignment), ay = AlignYFromTop(g.childAlignment);
    // Cursor runs from the left (horizontal) or from the top (vertical) of the inner area.
    float cursor =
        horizontal ? g.padding.left + (innerW - total) * ax : g.padding.top + (innerH - total) * ay;
    for (auto& [child, size] : items) {
        const float left = horizontal ? cursor : g.padding.left + (innerW - size.x) * ax;
        const float top = horizontal ? g.padding.top + (innerH - size.y) * ay : cursor;
        RectTransform& t = child->rect;
        t.anchorMin = t.anchorMax = {0.0f, 1.0f};
        t.sizeDelta = size;
        t.anchoredPosition = {left + size.x * t.pivot.x, -top - size.y * (1.0f - t.pivot.y)};
        cursor += (horizontal ? size.x : size.y) + g.spacing;
    }
}

void Canvas::LayoutText(UiNode& node) {
    const Text& t = *node.text;
    TextCache& cache = node._textCache;
    const float px = PixelSize(t, _scaleFactor);
    const float w = node._layoutRect.width * _scaleFactor;
    const float h = node._layoutRect.height * _scaleFactor;
    const bool wrap = t.horizontalOverflow == HorizontalOverflow::Wrap;
    const bool truncate = t.verticalOverflow == VerticalOverflow::Truncate;
    const std::uint64_t generation = t.font ? t.font->GlyphGeneration() : 0;
    if (cache.content == t.content && cache.font == t.font.get() && cache.pixelSize == px &&
        cache.width == w && cache.height == h && cache.alignment == t.alignment && cache.wrap == wrap &&
        cache.truncate == truncate && cache.lineSpacing == t.lineSpacing &&
        cache.glyphGeneration == generation) {
        return;
    }
    const FontMetrics m = MetricsOf(t, px);
    TextLayoutSettings s;
    s.width = w;
    s.height = h;
    s.alignment = t.alignment;
    s.wrap = wrap;
    s.truncateVertical = truncate;
    s.lineHeight = m.lineHeight;
    // Centre the glyph body (ascender to descender) inside each line.
    s.ascender = m.ascender + (m.lineHeight - (m.ascender - m.descender)) * 0.5f;
    s.lineSpacing = t.lineSpacing;
    cache.layout = UI::LayoutText(DecodeUtf8(t.content), s, AdvanceOf(t, px));
    cache.content = t.content;
    cache.font = t.font.get();
    cache.pixelSize = px;
    cache.width = w;
    cache.height = h;
    cache.alignment = t.alignment;
    cache.wrap = wrap;
    cache.truncate = truncate;
    cache.lineSpacing = t.lineSpacing;
    cache.glyphGeneration = generation;
    // Rasterise now, so the atlas is complete before any quad takes its texture coordinates.
    if (t.font) {
        for (const auto& g : cache.layout.glyphs) {
            t.font->Glyph(g.codepoint, px);
        }
    }
}

void Canvas::LayoutChildren(UiNode& node) {
    if (node.layout) {
        PositionGroupChildren(node);
    }
    for (const auto& cp : node.Children()) {
        UiNode& c = *cp;
        if (!VisibleChild(c)) {
            continue;
        }
        c._layoutRect = ComputeRect(c.rect, node._layoutRect);
        c._localToCanvas = node._localToCanvas * LocalToParent(c.rect, c._layoutRect);
        if (c.text) {
            LayoutText(c);
        }
        LayoutChildren(c);
    }
}

void Canvas::Layout(glm::vec2 screenSizePx) {
    _screenSize = screenSizePx;
    _scaleFactor = scaler.ScaleFactor(screenSizePx.x, screenSizePx.y);
    _size = {screenSizePx.x / _scaleFactor, screenSizePx.y / _scaleFactor};
    ApplyFitters(*_root);
    _root->_layoutRect = {0.0f, 0.0f, _size.x, _size.y};
    _root->_localToCanvas = {};
    if (_root->text) {
        LayoutText(*_root);
    }
    LayoutChildren(*_root);
}

} // namespace Qiluan::Engine::UI
