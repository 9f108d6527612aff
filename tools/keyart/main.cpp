// qiluan-keyart: the title key art — 云裳 standing before the palace at dusk — rendered with the game's
// own meshes, shaders and sky offscreen at twice the screen's resolution, framed around her with the
// upper third left open for the title, and written as WebP (1440 × 2560).
//
//   qiluan-keyart <resources dir> [--preview <png>]
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Image.h"
#include "engine/Transform.h"
#include "game/ComposeTangGame.h"
#include "gameplay/ProtagonistController.h"
#include "gameplay/TangGameController.h"

#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace Qiluan;

namespace {

constexpr int RenderWidth = 2160;
constexpr int RenderHeight = 3840;
constexpr int ArtWidth = 1440;
constexpr int ArtHeight = 2560;
// The chapter whose palette is the dusk of the title: the Dunhuang sunset of chapter one.
constexpr int DuskChapter = 1;
// Where she stands in the picture: centred, a little below the middle, under the title's space.
constexpr float HeroX = 0.5f;
constexpr float HeroY = 0.60f;

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--preview")) {
        std::fprintf(stderr, "usage: qiluan-keyart <resources dir> [--preview <png>]\n");
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    Engine::AppConfig config = Engine::OffscreenGlConfig(RenderWidth, RenderHeight);
    config.ResourceRoots = {resources.string()};
    config.MsaaSamples = 4;
    config.FixedDeltaTime = 1.0 / 60.0; // the same frames, so the same picture, on every bake
    Engine::App app(config);
    if (!app.Ok()) {
        std::fprintf(stderr, "qiluan-keyart: %s\n", app.Error().c_str());
        return 2;
    }
    // The world with its camera and sky only: no sound, and none of the effects of play (a trail, a
    // beacon) that would tie the picture to a moment of a game.
    Game::TangGameOptions options;
    options.PlayEffects = false;
    auto& game = Game::ComposeTangGame(app.GetEngine().GetScene(), std::move(options));
    game.StartLevel(DuskChapter, false);
    for (int i = 0; i < 45; ++i) {
        app.RunFrame();
    }
    Engine::Camera* camera = game.MainCamera();
    Gameplay::ProtagonistController* hero = game.Protagonist();
    auto frame = app.CaptureLastFrame();
    if (!camera || !hero || !frame) {
        std::fprintf(stderr, "qiluan-keyart: no frame, camera or protagonist\n");
        return 1;
    }
    // Her middle on screen (pixels from the bottom-left), then the crop that puts her where the art wants
    // her.
    const glm::vec3 at = camera->WorldToScreenPoint(hero->GetTransform().Position() + glm::vec3(0, 0.6f, 0));
    const float heroTop = static_cast<float>(frame->Height) - at.y;
    const int x0 =
        std::clamp(static_cast<int>(std::lround(at.x - HeroX * ArtWidth)), 0, frame->Width - ArtWidth);
    const int y0 =
        std::clamp(static_cast<int>(std::lround(heroTop - HeroY * ArtHeight)), 0, frame->Height - ArtHeight);
    std::vector<uint8_t> rgb(static_cast<size_t>(ArtWidth) * ArtHeight * 3);
    Engine::Image art;
    art.Width = ArtWidth;
    art.Height = ArtHeight;
    art.Pixels.resize(static_cast<size_t>(ArtWidth) * ArtHeight * 4);
    for (int y = 0; y < ArtHeight; ++y) {
        for (int x = 0; x < ArtWidth; ++x) {
            const uint8_t* p = frame->At(x0 + x, y0 + y);
            const size_t i = static_cast<size_t>(y) * ArtWidth + x;
            for (int c = 0; c < 3; ++c) {
                rgb[3 * i + c] = p[c];
                art.Pixels[4 * i + c] = p[c];
            }
            art.Pixels[4 * i + 3] = 255;
        }
    }
    uint8_t* webp = nullptr;
    const size_t size = WebPEncodeRGB(rgb.data(), ArtWidth, ArtHeight, ArtWidth * 3, 88.0f, &webp);
    const auto file = resources / "Backdrops" / "BG_MainMenu_YunShang.webp";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(webp), static_cast<std::streamsize>(size));
    WebPFree(webp);
    if (!out || size == 0) {
        std::fprintf(stderr, "qiluan-keyart: cannot write %s\n", file.string().c_str());
        return 1;
    }
    std::printf("%s  %zu bytes (crop at %d, %d of %d x %d)\n", file.string().c_str(), size, x0, y0,
                frame->Width, frame->Height);
    if (argc == 4) {
        Engine::WritePng(argv[3], art);
    }
    return 0;
}
