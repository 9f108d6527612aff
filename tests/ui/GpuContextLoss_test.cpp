// A phone may drop the GL context of a backgrounded game. Sprites, nine-slices and every glyph atlas page
// live on as CPU pixels, so the first frame on a new context must equal the last one on the old.
#include "ui/UiGalleryScreen.h"

#include "UiTestSupport.h"

#include "engine/App.h"
#include "engine/ui/UiOverlay.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Qiluan;

TEST(GpuContextLoss, TheInterfaceLooksTheSameOnANewContext) {
    UI::Testing::OffscreenUi gl(360, 640);
    if (const std::string why = UI::Testing::WhyNoGl(gl.app); !why.empty()) {
        GTEST_SKIP() << why;
    }
    auto& [app, context, ui] = gl;
    Engine::UI::Canvas& canvas = ui.AddCanvas("GalleryCanvas", 10);
    const auto font = context.Fonts.LoadFirstInstalled(UI::Gallery::PreferredFontFamilies(), 36);
    const auto targets = UI::Gallery::BuildUiGallery(canvas, font);
    const auto before = UI::Gallery::RenderGalleryShot(app, ui, {360, 640}, targets, {});
    ASSERT_TRUE(before.has_value());
    const Engine::Gl* oldTable = app.GL();

    ASSERT_TRUE(app.ReplaceGpuContext());
    ASSERT_TRUE(app.HasGpu());
    EXPECT_NE(app.GL(), oldTable) << "the renderer was built again";
    const auto after = app.RenderAndCapture();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->Width, before->Width);
    EXPECT_EQ(after->Height, before->Height);
    const double mismatch = Engine::ImageMismatchFraction(*before, *after, 0);
    if (mismatch > 0.0) {
        const auto dir = std::filesystem::temp_directory_path();
        Engine::WritePng(dir / "gpu_context_before.png", *before);
        Engine::WritePng(dir / "gpu_context_after.png", *after);
        ADD_FAILURE() << mismatch * 100.0 << "% of pixels differ on the new context; both frames written to "
                      << dir;
    }
    // And it goes on drawing: a second loss in a row is no different.
    ASSERT_TRUE(app.ReplaceGpuContext());
    const auto again = app.RenderAndCapture();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(Engine::ImageMismatchFraction(*before, *again, 0), 0.0);
}

} // namespace
