// Every screen of the interface through the real GL overlay path, against reviewed pictures.
#include "ui/HudSandbox.h"

#include "engine/App.h"
#include "engine/Image.h"
#include "ui/TangUiFonts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Qiluan;

TEST(HudScreensGolden, EveryScreenMatchesItsReviewedPictureAt720x1280) {
    Engine::AppConfig config = Engine::OffscreenGlConfig(720, 1280);
    Engine::App app(config);
    if (!app.Ok() || !app.HasGpu())
        GTEST_SKIP() << "no GL context (" << app.Error() << "); run with SDL_VIDEODRIVER=offscreen";
    Engine::UI::UiContext context;
    Engine::UI::UiOverlay ui(context);
    UI::HudSandbox sandbox(ui, UI::LoadChineseCalligraphyFont(context.fonts));
    if (sandbox.Hud.Kit().Font()->FamilyName() != "Noto Serif CJK SC")
        GTEST_SKIP() << "the reviewed pictures use Noto Serif CJK SC; this machine picked '"
                     << sandbox.Hud.Kit().Font()->FamilyName() << "'";
    // The darkest sky, a main chapter: every widget shows (yin-yang badge, hint pill, retry button), and dark
    // glass on a dark sky is where edges and rings get lost first.
    const int chapter = sandbox.DarkestChapter();
    for (const UI::HudSceneInfo& scene : UI::HudScenes()) {
        sandbox.Show(scene.Scene, chapter);
        const auto image = UI::RenderHudShot(app, ui, sandbox.Hud, {720, 1280});
        ASSERT_TRUE(image.has_value());
        const std::string name = std::string("hud_") + scene.Name + "_720x1280.png";
        const auto goldenPath = std::filesystem::path(QILUAN_UI_GOLDEN_DIR) / name;
        const auto golden = Engine::ReadImageFile(goldenPath);
        ASSERT_TRUE(golden.has_value()) << "missing " << goldenPath;
        const double mismatch = Engine::ImageMismatchFraction(*image, *golden, 12);
        if (mismatch > 0.002) {
            const auto actual = std::filesystem::temp_directory_path() / ("actual_" + name);
            Engine::WritePng(actual, *image);
            ADD_FAILURE() << scene.Name << " differs from " << goldenPath << " in " << mismatch * 100.0
                          << "% of pixels; actual picture written to " << actual;
        }
    }
}

} // namespace
