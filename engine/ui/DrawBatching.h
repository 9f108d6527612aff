// Reorders UI draw items so that items sharing a texture draw together whenever nothing with another texture
// lies between them on screen; the picture stays exactly as in plain tree order.
#pragma once

#include "engine/ui/UiTypes.h"

#include <cstddef>
#include <vector>

namespace Qiluan::Engine::UI {

struct DrawItem {
    const void* texture = nullptr; // identity only; null is the plain white texture
    Rect bounds;                   // screen-space box of everything the item draws
};

// Working storage of BatchOrder, kept by the caller between frames so that a steady screen batches without
// allocating.
struct BatchScratch {
    std::vector<int> layer;
    std::vector<std::size_t> seen;
    std::vector<std::size_t> rank;
    std::vector<const void*> textures; // in order of first appearance
    std::vector<std::vector<std::size_t>> cells;
};

// Drawing order (indices into `items`). An item's layer is one above the highest earlier item it overlaps
// with a different texture (or equal to an overlapping item's with the same texture); items are emitted layer
// by layer, grouped by texture inside a layer, keeping tree order within a group.
std::vector<std::size_t> BatchOrder(const std::vector<DrawItem>& items);
// The same into `order`, with the caller's scratch.
void BatchOrder(const std::vector<DrawItem>& items, BatchScratch& scratch, std::vector<std::size_t>& order);

} // namespace Qiluan::Engine::UI
