// Renders the UI gallery (every procedural sprite and icon, sliced panels, buttons, layouts and Chinese text)
// to PNG at 1080 x 1920 and 720 x 1280, with the pointer idle, hovering the pill button and pressing the
// circle button; with --window it stays open for trying the buttons by hand.
//
//   qiluan-ui-gallery [engine switches] [--window] [output directory]      (default directory: ui-gallery)
#include "samples/UiGalleryScreen.h"

#include "engine/App.h"
#include "engine/CommandLine.h"
#include "engine/ui/UiOverlay.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Qiluan;
using Engine::UI::Vec2;

namespace {

struct Shot {
    const char* suffix;
    UiGallery::GalleryPointer pointer;
};

} // namespace

int main(int argc, char** argv) {
    Engine::AppConfig config = Engine::OffscreenGlConfig(540, 960);
    config.Title = "Qiluan UI gallery";
    bool window = false;
    std::filesystem::path outDir = "ui-gallery";
    Engine::CommandLine cli("qiluan-ui-gallery",
                            "Renders the UI gallery (sprites, icons, panels, buttons, text) to PNG.");
    cli.AddFlag("--window", window, "stay open in a window for trying the buttons by hand");
    cli.AddOutputFolder(outDir, "where the PNGs go (default ui-gallery)");
    cli.AddEngineSwitches(config);
    if (const auto exit = cli.Parse(argc, argv)) {
        return *exit;
    }
    if (window) {
        config.HiddenWindow = false;
    }
    std::string error;

    Engine::App app(config);
    if (!app.Ok() || !app.HasGpu()) {
        std::fprintf(stderr, "ui-gallery: no GL context (%s); try SDL_VIDEODRIVER=offscreen\n",
                     app.Error().c_str());
        return 1;
    }
    Engine::UI::UiContext context;
    Engine::UI::UiOverlay ui(context);
    Engine::UI::Canvas& canvas = ui.AddCanvas("GalleryCanvas", 10);
    const auto font = context.fonts.LoadFirstInstalled(UiGallery::PreferredFontFamilies(), 36);
    std::printf("font: %s (%s)\n", font->HasFace() ? font->FamilyName().c_str() : "none",
                font->FilePath().c_str());
    const UiGallery::GalleryTargets targets = UiGallery::BuildUiGallery(canvas, font);

    if (window) {
        ui.AttachTo(app);
        return app.Run();
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    const Vec2 sizes[] = {{1080, 1920}, {720, 1280}};
    const Shot shots[] = {
        {"", {false, false, false}}, {"_hover", {true, false, false}}, {"_press", {true, true, true}}};
    int failures = 0;
    for (const Vec2 size : sizes)
        for (const Shot& shot : shots) {
            const auto image = UiGallery::RenderGalleryShot(app, ui, size, targets, shot.pointer);
            const std::filesystem::path png =
                outDir / ("ui_gallery_" + std::to_string(static_cast<int>(size.x)) + "x" +
                          std::to_string(static_cast<int>(size.y)) + shot.suffix + ".png");
            if (!image || !Engine::WritePng(png, *image, &error)) {
                std::fprintf(stderr, "ui-gallery: cannot render or write %s %s\n", png.string().c_str(),
                             error.c_str());
                ++failures;
                continue;
            }
            std::printf("%s\n", png.string().c_str());
        }
    return failures == 0 ? 0 : 1;
}
