// Every modal (hint, video preview at 3, 2 and 1, both boards with no, some and all clears, backup, codex
// tabs) through the real GL overlay path, against reviewed pictures.
#include "ui/HudModalSandbox.h"

#include "UiTestSupport.h"

#include "engine/App.h"
#include "ui/TangUiFonts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

using namespace Qiluan;

TEST(HudModalsGolden, EveryModalMatchesItsReviewedPictureAt720x1280) {
    UI::Testing::OffscreenUi gl(720, 1280);
    if (const std::string why = UI::Testing::WhyNoGl(gl.app); !why.empty()) {
        GTEST_SKIP() << why;
    }
    auto& [app, context, ui] = gl;
    // The backup writes a real archive, so its picture shows the success line.
    const auto dir =
        std::filesystem::temp_directory_path() / ("qiluan-modal-golden-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    UI::HudModalSandbox sandbox(ui, UI::LoadChineseCalligraphyFont(context.Fonts), 5, dir);
    if (const std::string why = UI::Testing::WhyOtherFont(sandbox.Hud().Kit().Font()->FamilyName());
        !why.empty()) {
        GTEST_SKIP() << why;
    }
    // The darkest sky: dark glass on a dark sky is where edges and rings get lost first.
    const int chapter = sandbox.Base.DarkestChapter();
    for (const UI::ModalSceneInfo& scene : UI::ModalScenes()) {
        sandbox.Show(scene.Scene, chapter);
        const auto image = UI::RenderHudShot(app, ui, sandbox.Hud(), {720, 1280});
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(UI::Testing::MatchesReviewedPicture(
            *image, std::string("modal_") + scene.Name + "_720x1280.png", scene.Name));
    }
    std::filesystem::remove_all(dir);
}

// The modals on a tall phone with a notch (120 px) and a gesture bar (60 px): each card stands inside what
// they leave. The hint, a board, the backup and a codex tab stand for the shell they share.
TEST(HudModalsGolden, ModalsStayInsideANotchedPhonesSafeAreaAt1080x2400) {
    UI::Testing::OffscreenUi gl(1080, 2400);
    if (const std::string why = UI::Testing::WhyNoGl(gl.app); !why.empty()) {
        GTEST_SKIP() << why;
    }
    auto& [app, context, ui] = gl;
    const auto dir =
        std::filesystem::temp_directory_path() / ("qiluan-modal-notch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    UI::HudModalSandbox sandbox(ui, UI::LoadChineseCalligraphyFont(context.Fonts), 5, dir);
    if (const std::string why = UI::Testing::WhyOtherFont(sandbox.Hud().Kit().Font()->FamilyName());
        !why.empty()) {
        GTEST_SKIP() << why;
    }
    const int chapter = sandbox.Base.DarkestChapter();
    for (const UI::ModalSceneInfo& scene : UI::ModalScenes()) {
        const std::string name = scene.Name;
        if (name != "hint" && name != "board_score_some" && name != "cloud" && name != "codex_play") {
            continue;
        }
        sandbox.Show(scene.Scene, chapter);
        const auto image =
            UI::RenderHudShot(app, ui, sandbox.Hud(), {1080, 2400}, UI::Testing::NotchSafeArea);
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(UI::Testing::MatchesReviewedPicture(*image, "modal_" + name + "_1080x2400_notch.png",
                                                        scene.Name));
    }
    std::filesystem::remove_all(dir);
}

// At the reference size (canvas scale 1) every text of an open modal has real glyphs for all its characters
// and fits its box: no tofu, no line spilling over the next widget.
TEST(HudModalsGolden, EveryModalTextHasItsGlyphsAndFitsItsBox) {
    UI::Testing::OffscreenUi gl(1080, 1920);
    if (const std::string why = UI::Testing::WhyNoGl(gl.app); !why.empty()) {
        GTEST_SKIP() << why;
    }
    auto& [app, context, ui] = gl;
    UI::HudModalSandbox sandbox(ui, UI::LoadChineseCalligraphyFont(context.Fonts));
    const auto& font = sandbox.Hud().Kit().Font();
    if (!font->HasFace()) {
        GTEST_SKIP() << "no CJK font installed";
    }
    for (const int chapter : {sandbox.Base.DarkestChapter(), sandbox.Base.LightestChapter()}) {
        for (const UI::ModalSceneInfo& scene : UI::ModalScenes()) {
            sandbox.Show(scene.Scene, chapter);
            ASSERT_TRUE(UI::RenderHudShot(app, ui, sandbox.Hud(), {1080, 1920}).has_value());
            for (const char* panel :
                 {"HintAdModal", "AdPreviewModal", "LeaderboardModal", "CloudSaveModal", "CodexModal"}) {
                Engine::UI::UiNode* root = sandbox.Hud().Find(panel);
                ASSERT_NE(root, nullptr);
                UI::Testing::ForEachShownNode(*root, [&](Engine::UI::UiNode& n) {
                    if (!n.Text || n.Text->Content.empty()) {
                        return;
                    }
                    const std::string where =
                        std::string(scene.Name) + " " + n.Name + " \"" + n.Text->Content + "\"";
                    for (const char32_t c : Engine::UI::DecodeUtf8(n.Text->Content)) {
                        if (c != U' ' && c != U'\n') {
                            EXPECT_TRUE(font->HasGlyph(c))
                                << where << " U+" << std::hex << static_cast<int>(c);
                        }
                    }
                    const auto& laid = n.LaidOutText().Layout;
                    const Engine::UI::Rect& box = n.LayoutRect();
                    EXPECT_FALSE(laid.Glyphs.empty()) << where << ": never laid out";
                    if (laid.Lines.size() <= 1) {
                        // One line may stand a little taller than its box (the line gap), never wider.
                        EXPECT_LE(laid.PreferredWidth, box.width + 2.0f) << where;
                    } else {
                        EXPECT_LE(laid.PreferredHeight, box.height + 4.0f) << where;
                    }
                });
            }
        }
    }
}

} // namespace
