// Shelf-packed textures that hold rasterised glyphs. The atlas grows on demand: the first page doubles in
// size (glyphs keep their places) up to the page limit, after that further pages are added, so growth never
// copies more than one page.
#pragma once

#include "engine/Texture.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace Qiluan::Engine::UI {

struct AtlasRegion {
    int page = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class GlyphAtlas {
public:
    explicit GlyphAtlas(int initialSize = 512, int pageSize = 1024);

    // Reserves a region with a one-pixel clear gutter. Empty only for glyphs larger than a page.
    std::optional<AtlasRegion> Allocate(int width, int height);
    // Copies an 8-bit coverage bitmap (top row first, `pitch` bytes per row) into a region as white + alpha.
    void WriteCoverage(const AtlasRegion& region, const unsigned char* coverage, int pitch);

    // The current texture of a page; doubling replaces the first page's texture by a larger copy.
    const std::shared_ptr<::Qiluan::Engine::Texture>& Page(int page) const;
    int PageCount() const { return static_cast<int>(_pages.size()); }
    // Doublings plus added pages.
    int GrowCount() const { return _growCount; }
    // Forgets every glyph: back to one empty page of the initial size. Regions handed out before are void.
    void Clear();

private:
    struct Shelf {
        int y = 0;
        int Height = 0;
        int Cursor = 1;
    };
    struct PageState {
        std::shared_ptr<::Qiluan::Engine::Texture> Texture;
        std::vector<Shelf> Shelves;
        int NextShelfY = 1;
    };
    std::optional<AtlasRegion> TryPlace(int pageIndex, int width, int height);
    bool Grow();

    std::deque<PageState> _pages; // a deque: references to page textures survive adding pages
    std::vector<unsigned char> _scratch;
    int _initialSize = 512;
    int _pageSize = 1024;
    int _growCount = 0;
};

} // namespace Qiluan::Engine::UI
