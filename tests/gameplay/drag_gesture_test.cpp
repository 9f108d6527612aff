// Pointer travel on a handle to mechanism steps: the threshold, the vertical weight, taps and their radius.
#include "gameplay/DragGesture.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace Qiluan::Gameplay {
namespace {

using Core::Move;

TEST(DragGesture, TravelPastTheThresholdGivesOneStepAndMovesTheAnchor) {
    struct Case {
        const char* What;
        float ScreenWidth;
        std::vector<glm::vec2> Samples; // after a press at the origin
        std::vector<std::optional<Move>> Expected;
    };
    const std::optional<Move> none;
    const Case cases[] = {
        {"below the fixed threshold", 400.0f, {{33.0f, 0.0f}}, {none}},
        {"at the fixed threshold", 400.0f, {{34.0f, 0.0f}}, {Move::Operate(3, 1)}},
        {"leftwards", 400.0f, {{-40.0f, 0.0f}}, {Move::Operate(3, -1)}},
        // 0.65 × 60 = 39 ≥ 34.
        {"upwards counts at its weight", 400.0f, {{0.0f, 60.0f}}, {Move::Operate(3, 1)}},
        {"upwards short of it", 400.0f, {{0.0f, 50.0f}}, {none}},
        // A wide screen raises the threshold to 5.5 % of its width (66 px at 1200).
        {"wide screen", 1200.0f, {{60.0f, 0.0f}, {66.0f, 0.0f}}, {none, Move::Operate(3, 1)}},
        // The next step is measured from where the last one was taken.
        {"steps from the anchor",
         400.0f,
         {{40.0f, 0.0f}, {60.0f, 0.0f}, {74.0f, 0.0f}},
         {Move::Operate(3, 1), none, Move::Operate(3, 1)}},
    };
    for (const Case& c : cases) {
        DragGesture drag;
        drag.Begin(3, {0.0f, 0.0f});
        std::vector<std::optional<Move>> got;
        for (glm::vec2 p : c.Samples) {
            got.push_back(drag.Drag(p, c.ScreenWidth));
        }
        EXPECT_EQ(got, c.Expected) << c.What;
    }
}

TEST(DragGesture, ReleaseIsATapOnlyNearThePressAndWithoutADraggedStep) {
    DragGesture drag;
    EXPECT_FALSE(drag.Release({0.0f, 0.0f}).has_value()) << "no press, no tap";
    EXPECT_FALSE(drag.Drag({100.0f, 0.0f}, 400.0f).has_value());

    drag.Begin(2, {10.0f, 10.0f});
    EXPECT_EQ(drag.Release({20.0f, 10.0f}), Move::Operate(2, 1));
    EXPECT_FALSE(drag.IsActive());

    drag.Begin(2, {10.0f, 10.0f});
    EXPECT_FALSE(drag.Release({38.0f, 10.0f}).has_value()) << "28 px away is no tap";

    drag.Begin(2, {0.0f, 0.0f});
    ASSERT_TRUE(drag.Drag({40.0f, 0.0f}, 400.0f).has_value());
    EXPECT_FALSE(drag.Release({0.0f, 0.0f}).has_value()) << "a dragged step is not followed by a tap";

    drag.Begin(2, {0.0f, 0.0f});
    drag.Cancel();
    EXPECT_FALSE(drag.Release({0.0f, 0.0f}).has_value());
}

} // namespace
} // namespace Qiluan::Gameplay
