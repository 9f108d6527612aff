// Renders each chapter's atmosphere (sky backdrop and drifting clouds, framed as in play) through the
// engine renderer to one portrait PNG per chapter, plus a contact sheet of all six side by side.
//
//   qiluan-atmosphere-gallery [engine switches] [--tiles] [--seconds S] [output directory]
//
// --tiles draws every tile of the chapter's initial state as a plain cube, to judge the framing;
// --seconds lets the clouds drift for S seconds of game time first (default 4). The default output
// directory is "atmosphere-gallery"; the default size is 1080 × 1920.
#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleState.h"
#include "core/TangLevelCatalog.h"
#include "core/TangPaletteUtil.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/CommandLine.h"
#include "engine/MeshRenderer.h"
#include "visuals/CoreToScene.h"
#include "visuals/TangAtmosphereRig.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace Qiluan;

namespace {

// The initial values are the defaults that apply when a switch is absent. Seconds is game time,
// which RenderChapter turns into steps of a sixtieth of a second, so the default 4.0 runs 240
// steps.
struct GalleryOptions {
    std::filesystem::path OutDir = "atmosphere-gallery";
    bool Tiles = false;
    double Seconds = 4.0;
};

// Plain cubes where the chapter's tiles stand at the start, so the framing can be judged by eye.
void AddTileStandIns(Engine::Engine& engine, Engine::Transform& root, const Core::LevelDefinition& level) {
    // The engine's plain diffuse material when it ships, else the palace shader (dark silhouettes).
    std::shared_ptr<Engine::Material> material = engine.DefaultMaterial();
    if (!material) {
        if (auto shader = engine.Shaders().Find("Qiluan/TangArchitecture")) {
            material = Engine::Material::Create(shader);
        }
    }
    if (!material) {
        return;
    }
    const Core::PuzzleState state = Core::PuzzleState::CreateInitial(level);
    for (const Core::NodeDef& node : level.Nodes) {
        const Core::Int3 p = Core::PuzzleGraphEngine::GetWorldPos(level, state, node);
        Engine::GameObject& cube = engine.GetScene().CreateObject("Tile", &root);
        cube.AddComponent<Engine::MeshRenderer>(engine.PrimitiveMesh(Engine::PrimitiveType::Cube), material);
        cube.GetTransform().SetLocalPosition(Visuals::ToVec3(Core::ToScene(p)));
    }
}

// Box-filters a frame down by an integer factor into the sheet at (x0, y0).
void Paste(const Engine::Image& frame, int factor, Engine::Image& sheet, int x0, int y0) {
    // Integer division drops leftover pixels at the right and bottom edges. A 1080 × 1920 frame at
    // factor 4 becomes 270 × 480 with nothing lost, while a width of 1082 would lose its last two
    // columns.
    const int w = frame.Width / factor;
    const int h = frame.Height / factor;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The sums are ints because a block can exceed a byte: at factor 4, sixteen pixels of
            // 255 add up to 4080.
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const uint8_t* px = frame.At(x * factor + dx, y * factor + dy);
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += px[c];
                    }
                }
            }
            // Pixels lie row by row, four bytes each. The cast to size_t comes first so that the
            // multiplication is done in the wider type. The position is not checked against the
            // sheet here, so the caller must pass a cell that lies fully inside it.
            uint8_t* out = sheet.Pixels.data() + (static_cast<size_t>(y0 + y) * sheet.Width + (x0 + x)) * 4;
            for (int c = 0; c < 4; ++c) {
                out[c] = static_cast<uint8_t>(sum[c] / (factor * factor));
            }
        }
    }
}

// Builds a temporary camera, atmosphere rig and world in the app's one scene, lets time pass,
// captures a frame and takes the objects down again. The result is empty when the capture yields
// no image, and the cleanup runs in that case too.
std::optional<Engine::Image> RenderChapter(Engine::App& app, const Core::LevelDefinition& level,
                                           const GalleryOptions& options) {
    Engine::Engine& engine = app.GetEngine();
    Engine::Scene& scene = engine.GetScene();

    Engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
    auto& camera = cameraObject.AddComponent<Engine::Camera>();
    scene.SetMainCamera(&camera);
    Engine::GameObject& host = scene.CreateObject("AtmosphereHost");
    auto& rig = host.AddComponent<Visuals::TangAtmosphereRig>();
    // The rig is given its camera before the level's atmosphere is applied, so the camera object
    // has to be created first.
    rig.Initialize(camera);
    rig.ApplyLevelAtmosphere(level);
    // Created even without --tiles, so the cleanup below can destroy it unconditionally.
    Engine::GameObject& world = scene.CreateObject("World");
    if (options.Tiles) {
        AddTileStandIns(engine, world.GetTransform(), level);
    }

    // Let the clouds drift as they would in play, frame by frame.
    const int frames = static_cast<int>(options.Seconds * 60.0);
    // The clock moves before the scene phases run, so each pass works with the new time. The fixed
    // step makes the drift independent of how fast the machine is. With --seconds 0 the loop is
    // skipped and the capture follows straight after setup.
    for (int i = 0; i < frames; ++i) {
        engine.GetTime().Advance(1.0 / 60.0);
        engine.RunScenePhases();
    }
    // Must come before the objects are destroyed, as the frame shows them. The image is held by
    // value and outlives them.
    std::optional<Engine::Image> image = app.RenderAndCapture();

    scene.Destroy(world);
    scene.Destroy(host);
    scene.Destroy(cameraObject);
    // Flushed here so that this chapter's camera and rig are gone before the next call adds its
    // own to the same scene.
    scene.FlushDestroyed();
    return image;
}

} // namespace

int main(int argc, char** argv) {
    Engine::AppConfig config = Engine::OffscreenGlConfig(1080, 1920);
    config.Title = "Qiluan atmosphere gallery";
    GalleryOptions options;
    Engine::CommandLine cli("qiluan-atmosphere-gallery",
                            "Renders each chapter's sky and clouds to PNG, and a contact sheet of all six.");
    cli.AddFlag("--tiles", options.Tiles, "draw the chapter's tiles as plain cubes, to judge the framing");
    cli.AddNumber("--seconds", options.Seconds, 0.0, 600.0,
                  "let the clouds drift S seconds first (default 4)");
    cli.AddOutputFolder(options.OutDir, "where the PNGs go (default atmosphere-gallery)");
    cli.AddEngineSwitches(config);
    if (const auto exit = cli.Parse(argc, argv)) {
        return *exit;
    }
    std::string error;
    std::error_code ec;
    std::filesystem::create_directories(options.OutDir, ec);
    if (ec) {
        std::fprintf(stderr, "atmosphere-gallery: cannot create %s: %s\n", options.OutDir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }

    Engine::App app(config);
    if (!app.Ok() || !app.HasGpu()) {
        std::fprintf(stderr, "atmosphere-gallery: no GL context (%s); try SDL_VIDEODRIVER=offscreen\n",
                     app.Error().c_str());
        return 1;
    }

    const std::vector<Core::LevelDefinition> levels = Core::TangLevelCatalog::CreateAllLevels();
    constexpr int SheetFactor = 4;
    constexpr int SheetColumns = 3;
    Engine::Image sheet;
    int failures = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::optional<Engine::Image> image = RenderChapter(app, levels[i], options);
        if (!image) {
            std::fprintf(stderr, "atmosphere-gallery: no GPU frame for chapter %zu\n", i);
            ++failures;
            continue;
        }
        const std::filesystem::path png = options.OutDir / ("atmosphere_ch" + std::to_string(i) + ".png");
        if (!Engine::WritePng(png, *image, &error)) {
            std::fprintf(stderr, "atmosphere-gallery: %s\n", error.c_str());
            ++failures;
            continue;
        }
        std::printf("%s  %s\n", png.string().c_str(), levels[i].Palette.Id.c_str());

        const int cellW = image->Width / SheetFactor;
        const int cellH = image->Height / SheetFactor;
        if (sheet.Empty()) {
            const int rows = static_cast<int>((levels.size() + SheetColumns - 1) / SheetColumns);
            sheet.Width = cellW * SheetColumns;
            sheet.Height = cellH * rows;
            sheet.Pixels.assign(static_cast<size_t>(sheet.Width) * sheet.Height * 4, 0);
        }
        const int col = static_cast<int>(i) % SheetColumns;
        const int row = static_cast<int>(i) / SheetColumns;
        if ((col + 1) * cellW <= sheet.Width && (row + 1) * cellH <= sheet.Height) {
            Paste(*image, SheetFactor, sheet, col * cellW, row * cellH);
        }
    }
    if (!sheet.Empty()) {
        const std::filesystem::path png = options.OutDir / "atmosphere_sheet.png";
        if (Engine::WritePng(png, sheet, &error)) {
            std::printf("%s\n", png.string().c_str());
        } else {
            std::fprintf(stderr, "atmosphere-gallery: %s\n", error.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
