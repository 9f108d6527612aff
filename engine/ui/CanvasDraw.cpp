// Draw-list pass of a canvas: images (simple, aspect-kept, sliced), text glyphs and drop shadows.
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawBatching.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Engine::UI {

namespace {

struct Emitter {
    DrawScratch& Out;
    const UiNode* Node;
    Affine2 ToScreen;
    glm::vec2 Snap{}; // extra screen offset that puts glyphs on whole pixels

    void Quad(const TexturePtr& tex, const LocalQuad& q, Color color, glm::vec2 offset) const {
        if (color.a <= 0.0f) {
            return;
        }
        const glm::vec2 mn = q.Position.Min() + offset, mx = q.Position.Max() + offset;
        const Engine::Color tint{color.r, color.g, color.b, color.a};
        auto at = [&](glm::vec2 p, float u, float v) {
            const glm::vec2 s = ToScreen.Apply(p) + Snap;
            return OverlayVertex{{s.x, s.y}, {u, v}, tint};
        };
        const float u0 = q.Uv.x, v0 = q.Uv.y, u1 = q.Uv.x + q.Uv.width, v1 = q.Uv.y + q.Uv.height;
        DrawScratch::Quad quad{
            {at(mn, u0, v0), at({mn.x, mx.y}, u0, v1), at(mx, u1, v1), at({mx.x, mn.y}, u1, v0)}};
        float x0 = quad.Corners[0].Position.x, x1 = x0, y0 = quad.Corners[0].Position.y, y1 = y0;
        for (const auto& v : quad.Corners) {
            x0 = std::min(x0, v.Position.x);
            x1 = std::max(x1, v.Position.x);
            y0 = std::min(y0, v.Position.y);
            y1 = std::max(y1, v.Position.y);
        }
        // A new draw item whenever the element or the texture changes.
        if (Out.Items.empty() || Out.Items.back().Node != Node || *Out.Items.back().Texture != tex) {
            Out.Items.push_back({Node, &tex, Out.Quads.size(), 0, {x0, y0, x1 - x0, y1 - y0}});
        } else {
            Rect& b = Out.Items.back().Bounds;
            const float bx1 = std::max(b.x + b.width, x1), by1 = std::max(b.y + b.height, y1);
            b.x = std::min(b.x, x0);
            b.y = std::min(b.y, y0);
            b.width = bx1 - b.x;
            b.height = by1 - b.y;
        }
        ++Out.Items.back().Count;
        Out.Quads.push_back(quad);
    }
};

} // namespace

void Canvas::EmitNode(const UiNode& node, float alpha, DrawScratch& out) const {
    if (!node.ActiveSelf() || node.IsDestroyed()) {
        return;
    }
    if (node.Group) {
        alpha *= node.Group->Alpha;
    }
    if (alpha <= 0.0f) {
        return; // a fully faded subtree draws nothing
    }

    Emitter em{out, &node, Affine2::Scale({_scaleFactor, _scaleFactor}) * node.LocalToCanvas()};
    // The element's quads before transformation; reused, emptied before the children are visited.
    std::vector<LocalQuad>& quads = out.Local;
    quads.clear();
    static const TexturePtr plainWhite{}; // no texture: the overlay draws white
    const TexturePtr* texture = &plainWhite;
    bool hasGraphic = false;
    Color color{};
    const Rect& r = node.LayoutRect();

    if (node.Image) {
        const Image& img = *node.Image;
        color = img.Color;
        if (!img.Sprite) {
            hasGraphic = true; // no texture: the overlay draws plain white
            quads.push_back({r, {0.0f, 0.0f, 1.0f, 1.0f}});
        } else if (img.Sprite->IsAlive()) {
            const Sprite& s = *img.Sprite;
            texture = &s.Texture();
            hasGraphic = true;
            const glm::vec2 texSize{static_cast<float>((*texture)->Width()),
                                    static_cast<float>((*texture)->Height())};
            if (img.Type == ImageType::Sliced && !s.Border().IsZero()) {
                const float unitsPerPixel =
                    Scaler.ReferencePixelsPerUnit / std::max(s.PixelsPerUnit(), 0.0001f);
                const SliceQuads sq = BuildNineSlice(r, s.PixelRect(), s.Border(), texSize, unitsPerPixel);
                for (int i = 0; i < sq.Count; ++i) {
                    quads.push_back(
                        {sq.Quads[static_cast<size_t>(i)].Position, sq.Quads[static_cast<size_t>(i)].Uv});
                }
            } else {
                const float aspect =
                    s.PixelRect().height > 0 ? s.PixelRect().width / s.PixelRect().height : 0.0f;
                quads.push_back(
                    {FitRect(r, aspect, node.Rect.Pivot, img.Aspect), SpriteUv(s.PixelRect(), texSize)});
            }
        }
    } else if (node.Text && node.Text->Font && node.Text->Font->HasFace()) {
        const Text& t = *node.Text;
        const TextCache& cache = node.LaidOutText();
        color = t.Color;
        hasGraphic = true;
        const float f = _scaleFactor;
        const float top = r.y + r.height;
        for (const auto& g : cache.Layout.Glyphs) {
            const GlyphInfo& info = t.Font->Glyph(g.Codepoint, cache.PixelSize);
            if (info.Region.width <= 0) {
                continue;
            }
            // Whole-pixel pen positions keep every glyph as sharp as it was rasterised.
            const float x0 = std::round(g.x) + static_cast<float>(info.Left);
            const float y0 = g.Baseline - static_cast<float>(info.Top); // pixels below the top edge
            const float w = static_cast<float>(info.Region.width), h = static_cast<float>(info.Region.height);
            const TexturePtr& page = t.Font->AtlasTexture(info); // the atlas outlives this build
            const float tw = static_cast<float>(page->Width()), th = static_cast<float>(page->Height());
            quads.push_back({{r.x + x0 / f, top - (y0 + h) / f, w / f, h / f},
                             {static_cast<float>(info.Region.x) / tw, static_cast<float>(info.Region.y) / th,
                              w / tw, h / th},
                             &page});
        }
        // Unrotated, unscaled text lands on whole screen pixels so glyphs stay as sharp as rasterised.
        const Affine2& m = node.LocalToCanvas();
        if (m.IsAxisAligned() && m.a == 1.0f && m.d == 1.0f) {
            const glm::vec2 origin = em.ToScreen.Apply({r.x, top});
            em.Snap = {std::round(origin.x) - origin.x, std::round(origin.y) - origin.y};
        }
    }

    if (hasGraphic && !quads.empty()) {
        const Color tinted = color * node.CrossFadeTint;
        if (node.Shadow) {
            Color sc = node.Shadow->EffectColor;
            sc.a *= tinted.a * alpha;
            for (const auto& q : quads) {
                em.Quad(q.Texture ? *q.Texture : *texture, q, sc, node.Shadow->EffectDistance);
            }
        }
        Color c = tinted;
        c.a *= alpha;
        for (const auto& q : quads) {
            em.Quad(q.Texture ? *q.Texture : *texture, q, c, {});
        }
    }
    for (const auto& child : node.Children()) {
        EmitNode(*child, alpha, out);
    }
}

void Canvas::BuildDrawList(OverlayBatch& out) const {
    DrawScratch& scratch = _scratch;
    scratch.Quads.clear();
    scratch.Items.clear();
    EmitNode(*_root, 1.0f, scratch);

    // Group same-texture items where no other texture lies between them, for fewer draw calls.
    std::vector<DrawItem>& items = scratch.BatchItems;
    items.clear();
    for (const auto& item : scratch.Items) {
        items.push_back({item.Texture->get(), item.Bounds});
    }
    BatchOrder(items, scratch.Batch, scratch.Order);
    for (const std::size_t i : scratch.Order) {
        const auto& item = scratch.Items[i];
        for (std::size_t q = item.First; q < item.First + item.Count; ++q) {
            out.AddQuad(scratch.Quads[q].Corners, *item.Texture);
        }
    }
}

} // namespace Qiluan::Engine::UI
