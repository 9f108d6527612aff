#include "ui/UiGalleryScreen.h"

#include "engine/App.h"
#include "engine/ui/UiOverlay.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Qiluan;

// The whole gallery through the real GL overlay path, against a reviewed picture.
TEST(UiGalleryGolden, MatchesReviewedPictureAt720x1280) {
    Engine::AppConfig config = Engine::OffscreenGlConfig(720, 1280);
    Engine::App app(config);
    if (!app.Ok() || !app.HasGpu())
        GTEST_SKIP() << "no GL context (" << app.Error() << "); run with SDL_VIDEODRIVER=offscreen";

    Engine::UI::UiContext context;
    Engine::UI::UiOverlay ui(context);
    Engine::UI::Canvas& canvas = ui.AddCanvas("GalleryCanvas", 10);
    const auto font = context.fonts.LoadFirstInstalled(UI::Gallery::PreferredFontFamilies(), 36);
    if (font->FamilyName() != "Noto Serif CJK SC")
        GTEST_SKIP() << "the reviewed picture uses Noto Serif CJK SC; this machine picked '"
                     << font->FamilyName() << "'";
    const auto targets = UI::Gallery::BuildUiGallery(canvas, font);
    const auto image = UI::Gallery::RenderGalleryShot(app, ui, {720, 1280}, targets, {});
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->Width, 720);
    ASSERT_EQ(image->Height, 1280);

    const std::filesystem::path goldenPath =
        std::filesystem::path(QILUAN_UI_GOLDEN_DIR) / "ui_gallery_720x1280.png";
    const auto golden = Engine::ReadImageFile(goldenPath);
    ASSERT_TRUE(golden.has_value()) << "missing " << goldenPath;
    const double mismatch = Engine::ImageMismatchFraction(*image, *golden, 12);
    if (mismatch > 0.002) {
        const auto actual = std::filesystem::temp_directory_path() / "ui_gallery_720x1280_actual.png";
        Engine::WritePng(actual, *image);
        ADD_FAILURE() << "gallery differs from " << goldenPath << " in " << mismatch * 100.0
                      << "% of pixels; actual picture written to " << actual;
    }
}

} // namespace
