// Renders the UI gallery (every procedural sprite and icon, sliced panels, buttons, layouts and Chinese text)
// to PNG at 1080 x 1920 and 720 x 1280, with the pointer idle, hovering the pill button and pressing the
// circle button; with --window it stays open for trying the buttons by hand; with --screens it photographs
// every screen of the interface instead (title, intro, HUD, drawer, victory) with stand-in game data; with
// --modals every modal (hint, video preview, boards, backup, codex).
//
//   qiluan-ui-gallery [engine switches] [--window] [--screens] [output directory]      (default directory:
//   ui-gallery)
#include "ui/UiGalleryScreen.h"

#include "engine/App.h"
#include "engine/CommandLine.h"
#include "engine/ui/UiOverlay.h"
#include "ui/HudModalSandbox.h"
#include "ui/HudSandbox.h"
#include "ui/TangUiFonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Qiluan;

namespace {

// Every screen of the interface, in the darkest and the lightest chapter's colours, at the two reference
// phone sizes, and a tall phone with a notch-sized safe area.
int RenderScreens(Engine::App& app, const std::filesystem::path& outDir) {
    Engine::UI::UiContext context;
    Engine::UI::UiOverlay ui(context);
    UI::HudSandbox sandbox(ui, UI::LoadChineseCalligraphyFont(context.Fonts));
    const auto& font = sandbox.Hud.Kit().Font();
    std::printf("font: %s (%s)\n", font->HasFace() ? font->FamilyName().c_str() : "none",
                font->FilePath().c_str());
    struct Size {
        glm::vec2 screen;
        Engine::UI::Rect safe;
    };
    // The tall phone loses 120 px to the notch at the top and 60 px to the gesture bar at the bottom.
    const Size sizes[] = {
        {{1080, 1920}, {}}, {{720, 1280}, {}}, {{1080, 2400}, {0, 60, 1080, 2400 - 60 - 120}}};
    const int chapters[] = {sandbox.DarkestChapter(), sandbox.LightestChapter()};
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    int failures = 0;
    for (const Size& size : sizes) {
        for (const int chapter : chapters) {
            for (const UI::HudSceneInfo& scene : UI::HudScenes()) {
                sandbox.Show(scene.Scene, chapter);
                const auto image = UI::RenderHudShot(app, ui, sandbox.Hud, size.screen, size.safe);
                if (!UI::WriteShotPng(
                        image, outDir / UI::HudShotFileName("screen_", scene.Name, chapter, size.screen))) {
                    ++failures;
                }
            }
        }
    }
    // Messages of the game as they reach the toast: a refused move, a seal, the yin-yang mode and the reset.
    const char* toasts[] = {"「云阶转轮」属阴仪机关：需踏阴阳离合印切换", "镇宫玉玺已点亮 (1/2)",
                            "阴阳离合 · 已切【阴仪】模式", "局势已复原，请再思天机"};
    for (int i = 0; i < 4; ++i) {
        sandbox.ShowToastInPlay(chapters[0], toasts[i]);
        const auto image = UI::RenderHudShot(app, ui, sandbox.Hud, {1080, 1920});
        const auto png = outDir / ("screen_toast" + std::to_string(i) + "_1080x1920.png");
        if (!image || !Engine::WritePng(png, *image)) {
            ++failures;
            continue;
        }
        std::printf("%s\n", png.string().c_str());
    }
    return failures == 0 ? 0 : 1;
}

// A stand-in for the title key art (the real picture is not part of the game): a landscape dusk picture with
// a moon off centre, so the shot shows the art covering a portrait screen without stretching.
std::shared_ptr<Engine::Texture> StandInKeyArt() {
    const int w = 1600, h = 1000;
    std::vector<uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float v = static_cast<float>(y) / static_cast<float>(h - 1); // 0 bottom, 1 top
            const float dx = static_cast<float>(x - 980), dy = static_cast<float>(y - 690);
            const float moon = std::sqrt(dx * dx + dy * dy) < 120.0f ? 1.0f : 0.0f;
            uint8_t* p = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
            p[0] = static_cast<uint8_t>(std::min(255.0f, 230.0f - 190.0f * v + moon * 120.0f));
            p[1] = static_cast<uint8_t>(std::min(255.0f, 150.0f - 120.0f * v + moon * 140.0f));
            p[2] = static_cast<uint8_t>(std::min(255.0f, 120.0f - 50.0f * v + moon * 110.0f));
            p[3] = 255;
        }
    }
    return Engine::Texture::FromPixels(w, h, std::move(rgba));
}

int RenderKeyArtTitle(Engine::App& app, const std::filesystem::path& outDir) {
    Engine::UI::UiContext context;
    Engine::UI::UiOverlay ui(context);
    UI::HudSandbox sandbox(ui, UI::LoadChineseCalligraphyFont(context.Fonts), StandInKeyArt());
    sandbox.Show(UI::HudScene::Title, sandbox.DarkestChapter());
    const auto image = UI::RenderHudShot(app, ui, sandbox.Hud, {1080, 1920});
    const auto png = outDir / "screen_title_keyart_1080x1920.png";
    if (!image || !Engine::WritePng(png, *image)) {
        return 1;
    }
    std::printf("%s\n", png.string().c_str());
    return 0;
}

struct Shot {
    const char* suffix;
    UI::Gallery::GalleryPointer pointer;
};

} // namespace

int main(int argc, char** argv) {
    Engine::AppConfig config = Engine::OffscreenGlConfig(540, 960);
    config.Title = "Qiluan UI gallery";
    bool window = false;
    bool screens = false;
    bool modals = false;
    std::filesystem::path outDir = "ui-gallery";
    Engine::CommandLine cli("qiluan-ui-gallery",
                            "Renders the UI gallery (sprites, icons, panels, buttons, text) to PNG.");
    cli.AddFlag("--window", window, "stay open in a window for trying the buttons by hand");
    cli.AddFlag("--screens", screens, "photograph every screen of the interface with stand-in game data");
    cli.AddFlag("--modals", modals, "photograph every modal (hint, video preview, boards, backup, codex)");
    cli.AddOutputFolder(outDir, "where the PNGs go (default ui-gallery)");
    cli.AddEngineSwitches(config);
    if (const auto exit = cli.Parse(argc, argv)) {
        return *exit;
    }
    if (window) {
        config.HiddenWindow = false;
    }
    Engine::App app(config);
    if (!app.Ok() || !app.HasGpu()) {
        std::fprintf(stderr, "ui-gallery: no GL context (%s); try SDL_VIDEODRIVER=offscreen\n",
                     app.Error().c_str());
        return 1;
    }
    if (modals) {
        return UI::RenderModalScreens(app, outDir) == 0 ? 0 : 1;
    }
    if (screens) {
        return std::max(RenderScreens(app, outDir), RenderKeyArtTitle(app, outDir));
    }

    Engine::UI::UiContext context;
    Engine::UI::UiOverlay ui(context);
    Engine::UI::Canvas& canvas = ui.AddCanvas("GalleryCanvas", 10);
    const auto font = context.Fonts.LoadFirstInstalled(UI::Gallery::PreferredFontFamilies(), 36);
    std::printf("font: %s (%s)\n", font->HasFace() ? font->FamilyName().c_str() : "none",
                font->FilePath().c_str());
    const UI::Gallery::GalleryTargets targets = UI::Gallery::BuildUiGallery(canvas, font);

    if (window) {
        ui.AttachTo(app);
        return app.Run();
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    const glm::vec2 sizes[] = {{1080, 1920}, {720, 1280}};
    const Shot shots[] = {
        {"", {false, false, false}}, {"_hover", {true, false, false}}, {"_press", {true, true, true}}};
    int failures = 0;
    for (const glm::vec2 size : sizes) {
        for (const Shot& shot : shots) {
            const auto image = UI::Gallery::RenderGalleryShot(app, ui, size, targets, shot.pointer);
            const std::filesystem::path png =
                outDir / ("ui_gallery_" + std::to_string(static_cast<int>(size.x)) + "x" +
                          std::to_string(static_cast<int>(size.y)) + shot.suffix + ".png");
            if (!UI::WriteShotPng(image, png)) {
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
