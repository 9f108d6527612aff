// The prologue played by pointer input in a real offscreen GL window, with its frames read back.
#include "Playthrough.h"
#include "tests/support/TempDir.h"

#include "engine/App.h"
#include "engine/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace Qiluan::Gameplay::Testing {

namespace {

// The game inside the engine's application loop with a GL context; input is fed at the loop's input
// stage, exactly where platform events arrive. Its saves go to a data directory of its own: the user's
// preference folder is shared with the other tests running at the same time (and with the player).
class AppHarness : public GameHarnessBase {
public:
    static std::unique_ptr<AppHarness> TryCreate(glm::ivec2 size) {
        auto dataDir = std::make_unique<TestSupport::TempDir>();
        Engine::AppConfig config = Engine::OffscreenGlConfig(size.x, size.y);
        config.FixedDeltaTime = 1.0 / 60.0;
        config.MsaaSamples = 0;
        config.DataDir = dataDir->Path().string();
        auto app = std::make_unique<Engine::App>(config);
        if (!app->Ok() || !app->HasGpu()) {
            return nullptr;
        }
        return std::unique_ptr<AppHarness>(new AppHarness(std::move(dataDir), std::move(app)));
    }
    void Frame(float /*seconds*/ = FrameSeconds) override {
        for (const Engine::InputEvent& e : Queued) {
            _app->QueueInput(e);
        }
        Queued.clear();
        _app->RunFrame();
    }
    Engine::App& GetApp() { return *_app; }

protected:
    Engine::Engine& EngineRef() const override { return _app->GetEngine(); }

private:
    AppHarness(std::unique_ptr<TestSupport::TempDir> dataDir, std::unique_ptr<Engine::App> app)
        : _dataDir(std::move(dataDir)), _app(std::move(app)) {
        AttachController(_app->GetEngine(), _app->GetEngine().GetScene().ScreenSize(), {});
    }
    std::unique_ptr<TestSupport::TempDir> _dataDir; // outlives the app, which saves on its way out
    std::unique_ptr<Engine::App> _app;
};

// Fraction of pixels that differ clearly from the top-left one: a blank frame gives 0.
double NonUniformFraction(const Engine::Image& image) {
    size_t differing = 0;
    const uint8_t* ref = image.At(0, 0);
    for (int y = 0; y < image.Height; y += 4) {
        for (int x = 0; x < image.Width; x += 4) {
            const uint8_t* p = image.At(x, y);
            differing +=
                (std::abs(p[0] - ref[0]) + std::abs(p[1] - ref[1]) + std::abs(p[2] - ref[2])) > 24 ? 1 : 0;
        }
    }
    return static_cast<double>(differing) / ((image.Width / 4) * (image.Height / 4));
}

TEST(OffscreenPlaythrough, PrologueClearsByPointerInGlAndItsFramesShowTheWorld) {
    auto game = AppHarness::TryCreate({360, 640});
    if (!game) {
        GTEST_SKIP() << "no GL context could be made (set SDL_VIDEODRIVER=offscreen)";
    }
    game->Controller->StartLevel(0, false);
    game->Frames(3);
    auto opening = game->GetApp().CaptureLastFrame();
    ASSERT_TRUE(opening.has_value());
    EXPECT_GT(NonUniformFraction(*opening), 0.2) << "sky, tiles and clouds fill the frame";

    PlayChapterByPointer(*game, 0);
    game->Frames(2);
    auto cleared = game->GetApp().CaptureLastFrame();
    ASSERT_TRUE(cleared.has_value());
    EXPECT_EQ(cleared->Width, opening->Width);
    if (const char* dir = std::getenv("QILUAN_TEST_CAPTURE_DIR")) {
        Engine::WritePng(std::filesystem::path(dir) / "prologue_opening.png", *opening);
        Engine::WritePng(std::filesystem::path(dir) / "prologue_cleared.png", *cleared);
    }
}

} // namespace

// A phone may drop the GL context while the game is in the background: the chapter's meshes, shaders,
// textures and render targets are all made again from CPU data, and the frame is the same as before.
TEST(OffscreenPlaythrough, AChapterLooksTheSameAfterTheGlContextIsReplaced) {
    auto game = AppHarness::TryCreate({360, 640});
    if (!game) {
        GTEST_SKIP() << "no GL context could be made (set SDL_VIDEODRIVER=offscreen)";
    }
    game->Controller->StartLevel(0, false);
    game->Frames(3);
    const auto before = game->GetApp().RenderAndCapture();
    ASSERT_TRUE(before.has_value());
    ASSERT_GT(NonUniformFraction(*before), 0.2);

    ASSERT_TRUE(game->GetApp().ReplaceGpuContext());
    const auto after = game->GetApp().RenderAndCapture();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(Engine::ImageMismatchFraction(*before, *after, 0), 0.0);
    game->Frames(2); // and the loop carries on drawing
    const auto later = game->GetApp().CaptureLastFrame();
    ASSERT_TRUE(later.has_value());
    EXPECT_GT(NonUniformFraction(*later), 0.2);
}

} // namespace Qiluan::Gameplay::Testing
