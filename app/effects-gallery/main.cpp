// Renders every interactive effect of a chapter's world, caught mid-flight on a small tile stage under the
// isometric camera, into one contact sheet (and one PNG per effect).
//
//   qiluan-effects-gallery [engine switches] [output directory]
//
// The default output directory is "effects-gallery"; each cell is the window size (default 480 × 480).
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/CommandLine.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "visuals/TangAtmosphereRig.h"
#include "visuals/TangEffectPrimitives.h"
#include "visuals/TangInteractiveVfx.h"
#include "visuals/TangMeshFactory.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Qiluan;
using Engine::Color;

namespace {

const Color Gold{0.96f, 0.8f, 0.42f, 1.0f};
const Color Jade{0.33f, 0.92f, 0.75f, 1.0f};

struct Shot {
    const char* Name;
    float Seconds; // how long the effect runs before the capture
    std::function<void(Visuals::TangInteractiveVfx&, Engine::Engine&, Engine::Transform& world)> Start;
    // Called every frame before the scene updates (time since the start), for the persistent effects.
    std::function<void(Visuals::TangInteractiveVfx&, Engine::Transform& world, float t)> Tick;
};

void BuildSilhouetteStage(Visuals::TangInteractiveVfx& vfx, Engine::Engine& engine, Engine::Transform& world);

std::vector<Shot> Shots() {
    const glm::vec3 at{0.0f, 0.5f, 0.0f}; // the top face of the centre tile
    std::vector<Shot> shots = {
        {"footstep_lotus", 0.22f, [=](auto& v, auto&, auto&) { v.SpawnFootstepLotus(at, Jade, Gold); }, {}},
        {"optical_crossing_burst",
         0.25f,
         [=](auto& v, auto&, auto&) { v.SpawnOpticalCrossingBurst(at, Gold, Jade); },
         {}},
        {"optical_align_resonance",
         0.3f,
         [=](auto& v, auto&, auto&) { v.SpawnOpticalAlignResonance(at, Gold, Jade); },
         {}},
        {"seal_light_pillar",
         0.3f,
         [=](auto& v, auto&, auto&) { v.SpawnSealLightPillar(at, Jade, false); },
         {}},
        {"altar_seal_pillar",
         0.4f,
         [=](auto& v, auto&, auto&) { v.SpawnSealLightPillar(at, Gold, true); },
         {}},
        {"mechanism_pulse", 0.2f, [=](auto& v, auto&, auto&) { v.SpawnMechanismPulse(at, Jade, Gold); }, {}},
        {"portal_vortex",
         0.3f,
         [=](auto& v, auto&, auto&) {
             v.SpawnPortalVortex(at + glm::vec3(-1, 0, 1), at + glm::vec3(1, 0, -1), Jade);
         },
         {}},
        {"victory_lotus_bloom",
         0.45f,
         [=](auto& v, auto&, auto&) { v.SpawnVictoryLotusBloom(at, Gold, Jade); },
         {}},
        {"golden_ripple",
         0.18f,
         [=](Visuals::TangInteractiveVfx& v, Engine::Engine& e, Engine::Transform& world) {
             Engine::GameObject& ripple = e.GetScene().CreateObject("GoldenRipple", &world);
             ripple.GetTransform().SetPosition(at + glm::vec3(0, 0.04f, 0));
             ripple.GetTransform().SetLocalScale({0.25f, 0.015f, 0.25f});
             auto& r = ripple.AddComponent<Engine::MeshRenderer>(
                 e.PrimitiveMesh(Engine::PrimitiveType::Cylinder), v.AdditiveMaterial());
             ripple.AddComponent<Visuals::RippleFadeOut>().Initialize(&r, {1.0f, 0.85f, 0.38f, 1.0f});
         },
         {}},
        {"starlight_trail", 1.6f,
         [](Visuals::TangInteractiveVfx& v, Engine::Engine& e, Engine::Transform& world) {
             Engine::GameObject& hero = e.GetScene().CreateObject("YunShang", &world);
             v.AttachRibbonStarlightTrail(hero.GetTransform(), Gold, Jade);
         },
         [](Visuals::TangInteractiveVfx& v, Engine::Transform& world, float t) {
             // She walks a small circle on the tiles, so the stars are left behind along it.
             if (Engine::Transform* hero = world.Find("YunShang")) {
                 hero->SetPosition({1.1f * std::cos(2.0f * t), 0.5f, 1.1f * std::sin(2.0f * t)});
             }
             v.SetHeroMovingState(true);
         }},
        {"beacon_tile", 0.6f,
         [=](auto& v, auto&, auto&) { v.SetGuidanceBeacon(true, at, false, 1, Gold, Jade); },
         [](Visuals::TangInteractiveVfx& v, Engine::Transform&, float t) {
             v.TickBeacon(t);
         }},
        {"silhouette_behind_pagoda", 0.5f,
         [](Visuals::TangInteractiveVfx& v, Engine::Engine& e, Engine::Transform& world) {
             BuildSilhouetteStage(v, e, world);
         },
         [](Visuals::TangInteractiveVfx& v, Engine::Transform&, float t) {
             v.TickBeacon(t);
         }},
        {"beacon_mechanism", 0.6f,
         [=](auto& v, auto&, auto&) { v.SetGuidanceBeacon(true, at, true, -1, Gold, Jade); },
         [](Visuals::TangInteractiveVfx& v, Engine::Transform&, float t) {
             v.TickBeacon(t);
         }},
    };
    return shots;
}

// The palace's own material, as the world assembly sets it up (neutral palette).
std::shared_ptr<Engine::Material> ArchitectureMaterial(Engine::Engine& engine) {
    auto shader = engine.Shaders().Find("Qiluan/TangArchitecture");
    if (!shader) {
        return engine.DefaultMaterial();
    }
    auto m = Engine::Material::Create(shader);
    m->SetColor("_TopColor", {1.0f, 0.97f, 0.92f, 1.0f});
    m->SetColor("_LeftColor", {0.95f, 0.79f, 0.70f, 1.0f});
    m->SetColor("_RightColor", {0.5f, 0.42f, 0.62f, 1.0f});
    m->SetColor("_BottomColor", {0.18f, 0.14f, 0.26f, 1.0f});
    m->SetColor("_GradientTint", {0.22f, 0.22f, 0.4f, 1.0f});
    m->SetColor("_GoldLineColor", {0.93f, 0.76f, 0.40f, 1.0f});
    m->SetColor("_FogColor", {0.80f, 0.52f, 0.44f, 1.0f});
    m->SetFloat("_FogBottomY", -7.8f);
    m->SetFloat("_FogTopY", 0.5f);
    return m;
}

// A pavilion with its pagoda roof on the centre tile, and behind it (farther along the view) the
// protagonist and the beacon, both flagged to show through as silhouettes.
void BuildSilhouetteStage(Visuals::TangInteractiveVfx& vfx, Engine::Engine& engine,
                          Engine::Transform& world) {
    const Core::PaletteDef pal;
    auto arch = ArchitectureMaterial(engine);
    const auto add = [&](Engine::MeshData data, glm::vec3 at, const char* name) -> Engine::MeshRenderer& {
        Engine::GameObject& o = engine.GetScene().CreateObject(name, &world);
        o.GetTransform().SetLocalPosition(at);
        return o.AddComponent<Engine::MeshRenderer>(Engine::Mesh::Create(std::move(data)), arch);
    };
    add(Visuals::TangMeshFactory::BuildPalaceTile(Core::TileVisualStyle::PavilionEave, pal,
                                                  Core::ArchTheme::HangingTemplePenglai),
        {0, 1, 0}, "Pavilion");
    add(Visuals::TangMeshFactory::BuildTangPagodaRoof(pal, Core::ArchTheme::HangingTemplePenglai, 2),
        {0, 1, 0}, "TangRoof");
    Engine::MeshRenderer& hero =
        add(Visuals::TangMeshFactory::BuildProtagonistMesh(), {1, 0.5f, 1}, "YunShang");
    hero.SeeThrough = true;
    vfx.SetGuidanceBeacon(true, {1, 0.5f, 0}, false, 1, Gold, Jade);
}

// Three by three tiles around the origin, their top faces at y = 0.5, in a muted stone colour.
void BuildStage(Engine::Engine& engine, Engine::Transform& world) {
    std::shared_ptr<Engine::Material> stone = engine.DefaultMaterial();
    if (!stone) {
        return;
    }
    stone = Engine::Material::CopyOf(*stone);
    stone->SetMainColor({0.52f, 0.46f, 0.5f, 1.0f});
    for (int x = -1; x <= 1; ++x) {
        for (int z = -1; z <= 1; ++z) {
            Engine::GameObject& tile = engine.GetScene().CreateObject("Tile", &world);
            tile.AddComponent<Engine::MeshRenderer>(engine.PrimitiveMesh(Engine::PrimitiveType::Cube), stone);
            tile.GetTransform().SetLocalPosition({static_cast<float>(x), 0.0f, static_cast<float>(z)});
            tile.GetTransform().SetLocalScale({0.96f, 1.0f, 0.96f});
        }
    }
}

std::optional<Engine::Image> RenderShot(Engine::App& app, const Shot& shot) {
    Engine::Engine& engine = app.GetEngine();
    Engine::Scene& scene = engine.GetScene();
    Engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
    auto& camera = cameraObject.AddComponent<Engine::Camera>();
    scene.SetMainCamera(&camera);
    camera.GetTransform().SetRotation(Visuals::TangAtmosphereRig::IsoRotation());
    camera.GetTransform().SetPosition(glm::vec3(0.0f, 0.9f, 0.0f) -
                                      Visuals::TangAtmosphereRig::IsoForward() * 20.0f);
    camera.OrthographicSize = 2.8f;
    camera.NearClip = -40.0f;
    camera.FarClip = 120.0f;
    camera.ClearColor = true;
    camera.BackgroundColor = {0.11f, 0.13f, 0.24f, 1.0f};

    Engine::GameObject& world = scene.CreateObject("TangWorldRoot");
    BuildStage(engine, world.GetTransform());
    auto vfx = std::make_unique<Visuals::TangInteractiveVfx>(world.GetTransform());
    vfx->SetSeed(11u);
    shot.Start(*vfx, engine, world.GetTransform());
    const int frames = static_cast<int>(std::lround(shot.Seconds * 60.0f));
    for (int i = 0; i < frames; ++i) {
        engine.GetTime().Advance(1.0 / 60.0);
        if (shot.Tick) {
            shot.Tick(*vfx, world.GetTransform(), static_cast<float>(i) / 60.0f);
        }
        engine.RunScenePhases();
    }
    std::optional<Engine::Image> image = app.RenderAndCapture();
    scene.Destroy(world);
    vfx->DisposeAll();
    scene.Destroy(cameraObject);
    scene.FlushDestroyed();
    return image;
}

void Paste(const Engine::Image& frame, Engine::Image& sheet, int x0, int y0) {
    for (int y = 0; y < frame.Height; ++y) {
        const uint8_t* src = frame.At(0, y);
        uint8_t* dst = sheet.Pixels.data() + (static_cast<size_t>(y0 + y) * sheet.Width + x0) * 4;
        std::copy(src, src + static_cast<size_t>(frame.Width) * 4, dst);
    }
}

} // namespace

int main(int argc, char** argv) {
    Engine::AppConfig config = Engine::OffscreenGlConfig(480, 480);
    config.Title = "Qiluan effects gallery";
    std::filesystem::path outDir = "effects-gallery";
    Engine::CommandLine cli("qiluan-effects-gallery", "Renders every effect mid-flight to one PNG sheet.");
    cli.AddOutputFolder(outDir, "where the PNG goes (default effects-gallery)");
    cli.AddEngineSwitches(config);
    if (const auto exit = cli.Parse(argc, argv)) {
        return *exit;
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "effects-gallery: cannot create %s: %s\n", outDir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    Engine::App app(config);
    if (!app.Ok() || !app.HasGpu()) {
        std::fprintf(stderr, "effects-gallery: no GL context (%s); try SDL_VIDEODRIVER=offscreen\n",
                     app.Error().c_str());
        return 1;
    }
    std::string error;
    const std::vector<Shot> shots = Shots();
    constexpr int Columns = 4;
    Engine::Image sheet;
    int failures = 0;
    for (size_t i = 0; i < shots.size(); ++i) {
        const std::optional<Engine::Image> image = RenderShot(app, shots[i]);
        if (!image) {
            std::fprintf(stderr, "effects-gallery: no GPU frame for %s\n", shots[i].Name);
            ++failures;
            continue;
        }
        if (sheet.Empty()) {
            const int rows = static_cast<int>((shots.size() + Columns - 1) / Columns);
            sheet.Width = image->Width * Columns;
            sheet.Height = image->Height * rows;
            sheet.Pixels.assign(static_cast<size_t>(sheet.Width) * sheet.Height * 4, 0);
        }
        const int col = static_cast<int>(i) % Columns;
        const int row = static_cast<int>(i) / Columns;
        if ((col + 1) * image->Width <= sheet.Width && (row + 1) * image->Height <= sheet.Height) {
            Paste(*image, sheet, col * image->Width, row * image->Height);
        }
        const std::filesystem::path png = outDir / (std::string("effect_") + shots[i].Name + ".png");
        if (!Engine::WritePng(png, *image, &error)) {
            std::fprintf(stderr, "effects-gallery: %s\n", error.c_str());
            ++failures;
            continue;
        }
        std::printf("%zu  %s\n", i, png.string().c_str());
    }
    if (!sheet.Empty()) {
        const std::filesystem::path png = outDir / "effects_sheet.png";
        if (!Engine::WritePng(png, sheet, &error)) {
            std::fprintf(stderr, "effects-gallery: %s\n", error.c_str());
            ++failures;
        } else {
            std::printf("%s\n", png.string().c_str());
        }
    }
    return failures == 0 ? 0 : 1;
}
