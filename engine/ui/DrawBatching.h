// Reorders UI draw items so that items sharing a texture draw together whenever nothing with another texture
// lies between them on screen; the picture stays exactly as in plain tree order.
#pragma once

#include "engine/ui/UiTypes.h"

#include <cstddef>
#include <vector>

namespace Qiluan::Engine::UI {

struct DrawItem {
    const void* Texture = nullptr; // identity only; null is the plain white texture
    Rect Bounds;                   // screen-space box of everything the item draws
};

// Working storage of BatchOrder, kept by the caller between frames so that a steady screen batches without
// allocating.
struct BatchScratch {
    std::vector<int> Layer;
    std::vector<std::size_t> Seen;
    std::vector<std::size_t> Rank;
    std::vector<const void*> Textures; // in order of first appearance
    std::vector<std::vector<std::size_t>> Cells;
};

// Drawing order (indices into `items`). An item's layer is one above the highest earlier item it overlaps
// with a different texture (or equal to an overlapping item's with the same texture); items are emitted layer
// by layer, grouped by texture inside a layer, keeping tree order within a group.
std::vector<std::size_t> BatchOrder(const std::vector<DrawItem>& items);
// The same into `order`, with the caller's scratch.
void BatchOrder(const std::vector<DrawItem>& items, BatchScratch& scratch, std::vector<std::size_t>& order);

} // namespace Qiluan::Engine::UI
