// The free rectangle the interface lays out in, from the insets a phone reports: origin bottom-left, and the
// whole screen (an empty rectangle) when there is nothing to go by.
#include "services/SafeAreaInsets.h"

#include <gtest/gtest.h>

using namespace Qiluan::Services;

TEST(SafeArea, InsetsBecomeTheFreeRectangleWithItsOriginAtTheBottomLeft) {
    struct Case {
        const char* Name;
        std::optional<SafeAreaInsets> Insets;
        Qiluan::Engine::UI::Rect Expected;
    };
    const glm::vec2 screen{1080.0f, 2400.0f};
    const Case cases[] = {
        {"no report", std::nullopt, {}},
        {"nothing covered", SafeAreaInsets{}, {0, 0, 1080, 2400}},
        {"status bar, cutout and gesture bar", SafeAreaInsets{0, 130, 0, 66}, {0, 66, 1080, 2204}},
        {"landscape-style side cutout", SafeAreaInsets{90, 0, 40, 0}, {90, 0, 950, 2400}},
        {"a negative inset counts as none", SafeAreaInsets{-20, 100, 0, -5}, {0, 0, 1080, 2300}},
        {"insets that cover the width", SafeAreaInsets{600, 0, 480, 0}, {}},
        {"insets that cover more than the height", SafeAreaInsets{0, 1500, 0, 1200}, {}},
    };
    for (const Case& c : cases) {
        const Qiluan::Engine::UI::Rect r = SafeRectFromInsets(screen, c.Insets);
        EXPECT_EQ(r.x, c.Expected.x) << c.Name;
        EXPECT_EQ(r.y, c.Expected.y) << c.Name;
        EXPECT_EQ(r.width, c.Expected.width) << c.Name;
        EXPECT_EQ(r.height, c.Expected.height) << c.Name;
    }
}

TEST(SafeArea, TheDesktopReportsNoInsets) {
    EXPECT_FALSE(PlatformSafeAreaInsets().has_value());
}
