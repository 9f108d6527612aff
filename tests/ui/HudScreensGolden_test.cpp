// Every screen of the interface through the real GL overlay path, against reviewed pictures.
#include "ui/HudSandbox.h"

#include "UiTestSupport.h"

#include "engine/App.h"
#include "ui/TangUiFonts.h"

#include <gtest/gtest.h>

namespace {

using namespace Qiluan;

TEST(HudScreensGolden, EveryScreenMatchesItsReviewedPictureAt720x1280) {
    UI::Testing::OffscreenUi gl(720, 1280);
    if (const std::string why = UI::Testing::WhyNoGl(gl.app); !why.empty()) {
        GTEST_SKIP() << why;
    }
    auto& [app, context, ui] = gl;
    UI::HudSandbox sandbox(ui, UI::LoadChineseCalligraphyFont(context.Fonts));
    if (const std::string why = UI::Testing::WhyOtherFont(sandbox.Hud.Kit().Font()->FamilyName());
        !why.empty()) {
        GTEST_SKIP() << why;
    }
    // The darkest sky, a main chapter: every widget shows (yin-yang badge, hint pill, retry button), and dark
    // glass on a dark sky is where edges and rings get lost first.
    const int chapter = sandbox.DarkestChapter();
    for (const UI::HudSceneInfo& scene : UI::HudScenes()) {
        sandbox.Show(scene.Scene, chapter);
        const auto image = UI::RenderHudShot(app, ui, sandbox.Hud, {720, 1280});
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(UI::Testing::MatchesReviewedPicture(
            *image, std::string("hud_") + scene.Name + "_720x1280.png", scene.Name));
    }
}

// A tall phone with a notch (120 px at the top) and a gesture bar (60 px at the bottom): every screen keeps
// its words and buttons inside what they leave, while scrims and skies still cover the whole screen.
TEST(HudScreensGolden, EveryScreenStaysInsideANotchedPhonesSafeAreaAt1080x2400) {
    UI::Testing::OffscreenUi gl(1080, 2400);
    if (const std::string why = UI::Testing::WhyNoGl(gl.app); !why.empty()) {
        GTEST_SKIP() << why;
    }
    auto& [app, context, ui] = gl;
    UI::HudSandbox sandbox(ui, UI::LoadChineseCalligraphyFont(context.Fonts));
    if (const std::string why = UI::Testing::WhyOtherFont(sandbox.Hud.Kit().Font()->FamilyName());
        !why.empty()) {
        GTEST_SKIP() << why;
    }
    const int chapter = sandbox.DarkestChapter();
    for (const UI::HudSceneInfo& scene : UI::HudScenes()) {
        sandbox.Show(scene.Scene, chapter);
        const auto image = UI::RenderHudShot(app, ui, sandbox.Hud, {1080, 2400}, UI::Testing::NotchSafeArea);
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(UI::Testing::MatchesReviewedPicture(
            *image, std::string("hud_") + scene.Name + "_1080x2400_notch.png", scene.Name));
    }
}

} // namespace
