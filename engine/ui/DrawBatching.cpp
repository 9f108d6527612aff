#include "engine/ui/DrawBatching.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace Qiluan::Engine::UI {

namespace {

// Strict comparisons mean that boxes which merely touch do not overlap: one ending at x = 10 and
// one starting there can share a layer.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Coarse screen grid so each item is only tested against items near it.
class Grid {
public:
    Grid(const std::vector<DrawItem>& items, std::vector<std::vector<std::size_t>>& cells) : _cells(cells) {
        for (auto& cell : _cells) {
            cell.clear();
        }
        if (items.empty()) {
            return;
        }
        float x1 = -1e30f, y1 = -1e30f;
        _x0 = _y0 = 1e30f;
        for (const auto& it : items) {
            _x0 = std::min(_x0, it.Bounds.x);
            _y0 = std::min(_y0, it.Bounds.y);
            x1 = std::max(x1, it.Bounds.x + it.Bounds.width);
            y1 = std::max(y1, it.Bounds.y + it.Bounds.height);
        }
        _cell = std::max({(x1 - _x0) / 16.0f, (y1 - _y0) / 16.0f, 1.0f});
        _cols = std::clamp(static_cast<int>((x1 - _x0) / _cell) + 1, 1, 17);
        _rows = std::clamp(static_cast<int>((y1 - _y0) / _cell) + 1, 1, 17);
        if (_cells.size() < static_cast<size_t>(_cols) * _rows) {
            _cells.resize(static_cast<size_t>(_cols) * _rows);
        }
    }
    template <typename F>
    void ForCells(const Rect& r, F&& f) {
        const int cx0 = Clamp((r.x - _x0) / _cell, _cols), cx1 = Clamp((r.x + r.width - _x0) / _cell, _cols);
        const int cy0 = Clamp((r.y - _y0) / _cell, _rows), cy1 = Clamp((r.y + r.height - _y0) / _cell, _rows);
        for (int y = cy0; y <= cy1; ++y) {
            for (int x = cx0; x <= cx1; ++x) {
                f(_cells[static_cast<size_t>(y) * _cols + x]);
            }
        }
    }

private:
    static int Clamp(float v, int n) { return std::clamp(static_cast<int>(std::floor(v)), 0, n - 1); }
    float _x0 = 0, _y0 = 0, _cell = 1;
    int _cols = 1, _rows = 1;
    std::vector<std::vector<std::size_t>>& _cells; // the caller's, kept between builds
};

} // namespace

std::vector<std::size_t> BatchOrder(const std::vector<DrawItem>& items) {
    BatchScratch scratch;
    std::vector<std::size_t> order;
    BatchOrder(items, scratch, order);
    return order;
}

void BatchOrder(const std::vector<DrawItem>& items, BatchScratch& scratch, std::vector<std::size_t>& order) {
    const std::size_t n = items.size();
    std::vector<int>& layer = scratch.Layer;
    std::vector<std::size_t>& seen = scratch.Seen;
    layer.assign(n, 0);
    seen.assign(n, static_cast<std::size_t>(-1));
    Grid grid(items, scratch.Cells);
    for (std::size_t i = 0; i < n; ++i) {
        int l = 0;
        grid.ForCells(items[i].Bounds, [&](std::vector<std::size_t>& cell) {
            for (const std::size_t j : cell) {
                if (seen[j] == i) {
                    continue;
                }
                seen[j] = i;
                if (Overlap(items[i].Bounds, items[j].Bounds)) {
                    l = std::max(l, layer[j] + (items[j].Texture == items[i].Texture ? 0 : 1));
                }
            }
        });
        layer[i] = l;
        grid.ForCells(items[i].Bounds, [&](std::vector<std::size_t>& cell) { cell.push_back(i); });
    }
    // Textures ranked by first appearance, so the result is deterministic. A screen uses a handful of
    // textures, so a linear look-up beats a hash map and needs no allocation.
    std::vector<const void*>& textures = scratch.Textures;
    textures.clear();
    std::vector<std::size_t>& rank = scratch.Rank;
    rank.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto it = std::find(textures.begin(), textures.end(), items[i].Texture);
        rank[i] = static_cast<std::size_t>(it - textures.begin());
        if (it == textures.end()) {
            textures.push_back(items[i].Texture);
        }
    }
    order.resize(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Tree order breaks ties, which makes a plain sort stable without stable_sort's temporary buffer.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (layer[a] != layer[b]) {
            return layer[a] < layer[b];
        }
        if (rank[a] != rank[b]) {
            return rank[a] < rank[b];
        }
        return a < b;
    });
}

} // namespace Qiluan::Engine::UI
