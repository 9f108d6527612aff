#include "engine/ui/DrawBatching.h"

#include <gtest/gtest.h>

namespace {

using namespace Qiluan::Engine::UI;

const int A = 0, B = 0, C = 0;
const void* const TexA = &A;
const void* const TexB = &B;
const void* const TexC = &C;

TEST(DrawBatching, SameTextureItemsJoinAcrossNonOverlappingOthers) {
    // Cards in a column: panel (A), label (B), panel (A), label (B) - each label only covers its own card.
    const std::vector<DrawItem> items = {{TexA, {0, 0, 100, 50}},
                                         {TexB, {10, 10, 80, 30}},
                                         {TexA, {0, 60, 100, 50}},
                                         {TexB, {10, 70, 80, 30}}};
    EXPECT_EQ(BatchOrder(items), (std::vector<std::size_t>{0, 2, 1, 3}));
}

TEST(DrawBatching, OverlapWithAnotherTextureKeepsTreeOrder) {
    // A over B over A in the same place: nothing may be reordered.
    const std::vector<DrawItem> items = {
        {TexA, {0, 0, 100, 100}}, {TexB, {20, 20, 50, 50}}, {TexA, {30, 30, 10, 10}}};
    EXPECT_EQ(BatchOrder(items), (std::vector<std::size_t>{0, 1, 2}));
    // Same-texture overlap never forces a new layer; touching edges do not count as overlap.
    const std::vector<DrawItem> flat = {
        {TexA, {0, 0, 10, 10}}, {TexA, {5, 5, 10, 10}}, {TexC, {10, 0, 10, 5}}, {TexA, {40, 40, 5, 5}}};
    EXPECT_EQ(BatchOrder(flat), (std::vector<std::size_t>{0, 1, 3, 2}));
}

TEST(DrawBatching, EveryItemAppearsOnceForLargeScreens) {
    std::vector<DrawItem> items;
    for (int i = 0; i < 500; ++i) {
        items.push_back({(i % 3) ? TexA : TexB,
                         {static_cast<float>(i % 25) * 40, static_cast<float>(i / 25) * 40, 60, 60}});
    }
    auto order = BatchOrder(items);
    ASSERT_EQ(order.size(), items.size());
    std::sort(order.begin(), order.end());
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_EQ(order[i], i);
    }
}

} // namespace
