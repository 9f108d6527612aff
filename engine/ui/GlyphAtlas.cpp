#include "engine/ui/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace Qiluan::Engine::UI {

namespace {

// Transparent white, so bilinear sampling at glyph edges never pulls in dark colour. Rows of `keep` (bottom
// first, `keepWidth` wide) are copied into the bottom-left corner.
std::shared_ptr<::Qiluan::Engine::Texture> MakeAtlasTexture(int width, int height,
                                                            const std::vector<std::uint8_t>* keep = nullptr,
                                                            int keepWidth = 0, int keepHeight = 0) {
    std::vector<std::uint8_t> px(static_cast<size_t>(width) * height * 4);
    const std::uint8_t clear[4] = {255, 255, 255, 0};
    for (int row = 0; row < height; ++row) {
        std::uint8_t* dst = &px[static_cast<size_t>(row) * width * 4];
        int x = 0;
        if (keep && row < keepHeight) {
            std::memcpy(dst, &(*keep)[static_cast<size_t>(row) * keepWidth * 4],
                        static_cast<size_t>(keepWidth) * 4);
            x = keepWidth;
        }
        for (; x < width; ++x) {
            std::memcpy(dst + static_cast<size_t>(x) * 4, clear, 4);
        }
    }
    auto tex = ::Qiluan::Engine::Texture::FromPixels(width, height, std::move(px),
                                                     {TextureWrap::Clamp, TextureFilter::Bilinear, false});
    tex->Name = "GlyphAtlas";
    return tex;
}

} // namespace

GlyphAtlas::GlyphAtlas(int initialSize, int pageSize)
    : _initialSize(initialSize), _pageSize(std::max({pageSize, initialSize, 16})) {
    Clear();
}

void GlyphAtlas::Clear() {
    const int first = std::clamp(_initialSize, 16, _pageSize);
    _pages.clear();
    _pages.push_back({MakeAtlasTexture(first, first), {}, 1});
}

const std::shared_ptr<::Qiluan::Engine::Texture>& GlyphAtlas::Page(int page) const {
    return _pages[static_cast<size_t>(std::clamp(page, 0, PageCount() - 1))].Texture;
}

bool GlyphAtlas::Grow() {
    PageState& last = _pages.back();
    const int w = last.Texture->Width(), h = last.Texture->Height();
    ++_growCount;
    if (h < _pageSize || w < _pageSize) {
        // Taller first (new shelves), then wider (existing shelves get room); glyphs keep their coordinates.
        const int nh = h < _pageSize ? std::min(h * 2, _pageSize) : h;
        const int nw = h < _pageSize ? w : std::min(w * 2, _pageSize);
        last.Texture = MakeAtlasTexture(nw, nh, &last.Texture->Pixels(), w, h);
        return true;
    }
    _pages.push_back({MakeAtlasTexture(_pageSize, _pageSize), {}, 1});
    return true;
}

std::optional<AtlasRegion> GlyphAtlas::TryPlace(int pageIndex, int width, int height) {
    PageState& page = _pages[static_cast<size_t>(pageIndex)];
    const int texW = page.Texture->Width(), texH = page.Texture->Height();
    // Best shelf: tall enough, not wastefully taller, with room left.
    Shelf* best = nullptr;
    for (auto& shelf : page.Shelves) {
        if (shelf.Height >= height && shelf.Height <= height + height / 3 + 2 &&
            shelf.Cursor + width + 1 <= texW && (!best || shelf.Height < best->Height)) {
            best = &shelf;
        }
    }
    if (!best && page.NextShelfY + height + 1 <= texH && width + 2 <= texW) {
        page.Shelves.push_back({page.NextShelfY, height, 1});
        page.NextShelfY += height + 1;
        best = &page.Shelves.back();
    }
    if (!best) {
        return std::nullopt;
    }
    const AtlasRegion r{pageIndex, best->Cursor, best->y, width, height};
    best->Cursor += width + 1;
    return r;
}

std::optional<AtlasRegion> GlyphAtlas::Allocate(int width, int height) {
    if (width <= 0 || height <= 0) {
        return AtlasRegion{};
    }
    if (width + 2 > _pageSize || height + 2 > _pageSize) {
        return std::nullopt;
    }
    for (;;) {
        if (auto r = TryPlace(PageCount() - 1, width, height)) {
            return r;
        }
        if (!Grow()) {
            return std::nullopt;
        }
    }
}

void GlyphAtlas::WriteCoverage(const AtlasRegion& region, const unsigned char* coverage, int pitch) {
    if (region.width <= 0 || region.height <= 0 || region.page < 0 || region.page >= PageCount()) {
        return;
    }
    _scratch.resize(static_cast<size_t>(region.width) * region.height * 4);
    for (int row = 0; row < region.height; ++row) {
        // Bitmaps come top row first; the texture is bottom row first.
        const unsigned char* src = coverage + static_cast<ptrdiff_t>(region.height - 1 - row) * pitch;
        std::uint8_t* dst = &_scratch[static_cast<size_t>(row) * region.width * 4];
        for (int x = 0; x < region.width; ++x) {
            dst[x * 4 + 0] = dst[x * 4 + 1] = dst[x * 4 + 2] = 255;
            dst[x * 4 + 3] = src[x];
        }
    }
    _pages[static_cast<size_t>(region.page)].Texture->SetRegion(region.x, region.y, region.width,
                                                                region.height, _scratch.data());
}

} // namespace Qiluan::Engine::UI
