#include "ui/UiGalleryScreen.h"

#include "UiTestSupport.h"

#include "engine/App.h"
#include "engine/ui/UiOverlay.h"

#include <gtest/gtest.h>

namespace {

using namespace Qiluan;

// The whole gallery through the real GL overlay path, against a reviewed picture.
TEST(UiGalleryGolden, MatchesReviewedPictureAt720x1280) {
    UI::Testing::OffscreenUi gl(720, 1280);
    if (const std::string why = UI::Testing::WhyNoGl(gl.app); !why.empty()) {
        GTEST_SKIP() << why;
    }
    auto& [app, context, ui] = gl;
    Engine::UI::Canvas& canvas = ui.AddCanvas("GalleryCanvas", 10);
    const auto font = context.Fonts.LoadFirstInstalled(UI::Gallery::PreferredFontFamilies(), 36);
    if (const std::string why = UI::Testing::WhyOtherFont(font->FamilyName()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const auto targets = UI::Gallery::BuildUiGallery(canvas, font);
    const auto image = UI::Gallery::RenderGalleryShot(app, ui, {720, 1280}, targets, {});
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->Width, 720);
    ASSERT_EQ(image->Height, 1280);
    EXPECT_TRUE(UI::Testing::MatchesReviewedPicture(*image, "ui_gallery_720x1280.png", "gallery"));
}

} // namespace
