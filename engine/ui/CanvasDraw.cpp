// Draw-list pass of a canvas: images (simple, aspect-kept, sliced), text glyphs and drop shadows.
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawBatching.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Engine::UI {

namespace {

struct Emitter {
    DrawScratch& out;
    const UiNode* node;
    Affine2 toScreen;
    glm::vec2 snap{}; // extra screen offset that puts glyphs on whole pixels

    void Quad(const TexturePtr& tex, const LocalQuad& q, Color color, glm::vec2 offset) const {
        if (color.a <= 0.0f) {
            return;
        }
        const glm::vec2 mn = q.position.Min() + offset, mx = q.position.Max() + offset;
        const Engine::Color tint{color.r, color.g, color.b, color.a};
        auto at = [&](glm::vec2 p, float u, float v) {
            const glm::vec2 s = toScreen.Apply(p) + snap;
            return OverlayVertex{{s.x, s.y}, {u, v}, tint};
        };
        const float u0 = q.uv.x, v0 = q.uv.y, u1 = q.uv.x + q.uv.width, v1 = q.uv.y + q.uv.height;
        DrawScratch::Quad quad{
            {at(mn, u0, v0), at({mn.x, mx.y}, u0, v1), at(mx, u1, v1), at({mx.x, mn.y}, u1, v0)}};
        float x0 = quad.corners[0].Position.x, x1 = x0, y0 = quad.corners[0].Position.y, y1 = y0;
        for (const auto& v : quad.corners) {
            x0 = std::min(x0, v.Position.x);
            x1 = std::max(x1, v.Position.x);
            y0 = std::min(y0, v.Position.y);
            y1 = std::max(y1, v.Position.y);
        }
        // A new draw item whenever the element or the texture changes.
        if (out.items.empty() || out.items.back().node != node || *out.items.back().texture != tex) {
            out.items.push_back({node, &tex, out.quads.size(), 0, {x0, y0, x1 - x0, y1 - y0}});
        } else {
            Rect& b = out.items.back().bounds;
            const float bx1 = std::max(b.x + b.width, x1), by1 = std::max(b.y + b.height, y1);
            b.x = std::min(b.x, x0);
            b.y = std::min(b.y, y0);
            b.width = bx1 - b.x;
            b.height = by1 - b.y;
        }
        ++out.items.back().count;
        out.quads.push_back(quad);
    }
};

} // namespace

void Canvas::EmitNode(const UiNode& node, float alpha, DrawScratch& out) const {
    if (!node.ActiveSelf() || node.IsDestroyed()) {
        return;
    }
    if (node.group) {
        alpha *= node.group->alpha;
    }
    if (alpha <= 0.0f) {
        return; // a fully faded subtree draws nothing
    }

    Emitter em{out, &node, Affine2::Scale({_scaleFactor, _scaleFactor}) * node.LocalToCanvas()};
    // The element's quads before transformation; reused, emptied before the children are visited.
    std::vector<LocalQuad>& quads = out.local;
    quads.clear();
    static const TexturePtr plainWhite{}; // no texture: the overlay draws white
    const TexturePtr* texture = &plainWhite;
    bool hasGraphic = false;
    Color color{};
    const Rect& r = node.LayoutRect();

    if (node.image) {
        const Image& img = *node.image;
        color = img.color;
        if (!img.sprite) {
            hasGraphic = true; // no texture: the overlay draws plain white
            quads.push_back({r, {0.0f, 0.0f, 1.0f, 1.0f}});
        } else if (img.sprite->IsAlive()) {
            const Sprite& s = *img.sprite;
            texture = &s.Texture();
            hasGraphic = true;
            const glm::vec2 texSize{static_cast<float>((*texture)->Width()),
                                    static_cast<float>((*texture)->Height())};
            if (img.type == ImageType::Sliced && !s.Border().IsZero()) {
                const float unitsPerPixel =
                    scaler.referencePixelsPerUnit / std::max(s.PixelsPerUnit(), 0.0001f);
                const SliceQuads sq = BuildNineSlice(r, s.PixelRect(), s.Border(), texSize, unitsPerPixel);
                for (int i = 0; i < sq.count; ++i) {
                    quads.push_back(
                        {sq.quads[static_cast<size_t>(i)].position, sq.quads[static_cast<size_t>(i)].uv});
                }
            } else {
                const float aspect =
                    s.PixelRect().height > 0 ? s.PixelRect().width / s.PixelRect().height : 0.0f;
                quads.push_back(
                    {FitRect(r, aspect, node.rect.pivot, img.aspect), SpriteUv(s.PixelRect(), texSize)});
            }
        }
    } else if (node.text && node.text->font && node.text->font->HasFace()) {
        const Text& t = *node.text;
        const TextCache& cache = node.LaidOutText();
        color = t.color;
        hasGraphic = true;
        const float f = _scaleFactor;
        const float top = r.y + r.height;
        for (const auto& g : cache.layout.glyphs) {
            const GlyphInfo& info = t.font->Glyph(g.codepoint, cache.pixelSize);
            if (info.region.width <= 0) {
                continue;
            }
            // Whole-pixel pen positions keep every glyph as sharp as it was rasterised.
            const float x0 = std::round(g.x) + static_cast<float>(info.left);
            const float y0 = g.baseline - static_cast<float>(info.top); // pixels below the top edge
            const float w = static_cast<float>(info.region.width), h = static_cast<float>(info.region.height);
            const TexturePtr& page = t.font->AtlasTexture(info); // the atlas outlives this build
            const float tw = static_cast<float>(page->Width()), th = static_cast<float>(page->Height());
            quads.push_back({{r.x + x0 / f, top - (y0 + h) / f, w / f, h / f},
                             {static_cast<float>(info.region.x) / tw, static_cast<float>(info.region.y) / th,
                              w / tw, h / th},
                             &page});
        }
        // Unrotated, unscaled text lands on whole screen pixels so glyphs stay as sharp as rasterised.
        const Affine2& m = node.LocalToCanvas();
        if (m.IsAxisAligned() && m.a == 1.0f && m.d == 1.0f) {
            const glm::vec2 origin = em.toScreen.Apply({r.x, top});
            em.snap = {std::round(origin.x) - origin.x, std::round(origin.y) - origin.y};
        }
    }

    if (hasGraphic && !quads.empty()) {
        const Color tinted = color * node.crossFadeTint;
        if (node.shadow) {
            Color sc = node.shadow->effectColor;
            sc.a *= tinted.a * alpha;
            for (const auto& q : quads) {
                em.Quad(q.texture ? *q.texture : *texture, q, sc, node.shadow->effectDistance);
            }
        }
        Color c = tinted;
        c.a *= alpha;
        for (const auto& q : quads) {
            em.Quad(q.texture ? *q.texture : *texture, q, c, {});
        }
    }
    for (const auto& child : node.Children()) {
        EmitNode(*child, alpha, out);
    }
}

void Canvas::BuildDrawList(OverlayBatch& out) const {
    DrawScratch& scratch = _scratch;
    scratch.quads.clear();
    scratch.items.clear();
    EmitNode(*_root, 1.0f, scratch);

    // Group same-texture items where no other texture lies between them, for fewer draw calls.
    std::vector<DrawItem>& items = scratch.batchItems;
    items.clear();
    for (const auto& item : scratch.items) {
        items.push_back({item.texture->get(), item.bounds});
    }
    BatchOrder(items, scratch.batch, scratch.order);
    for (const std::size_t i : scratch.order) {
        const auto& item = scratch.items[i];
        for (std::size_t q = item.first; q < item.first + item.count; ++q) {
            out.AddQuad(scratch.quads[q].corners, *item.texture);
        }
    }
}

} // namespace Qiluan::Engine::UI
