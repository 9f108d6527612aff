// Renders every procedural mesh of each chapter theme through the engine renderer and the architecture
// shader, with the game's isometric camera, into one PNG per theme plus a legend naming each mesh.
//
//   qiluan-mesh-gallery [engine switches] [--focus SX,SY,HALF] [output directory]
//
// The default directory is mesh-gallery. --focus frames a part of the layout (centre in screen units,
// half the visible height) for a closer look and adds "_focus" to the file names.
#include "GalleryLayout.h"

#include "core/TangLevelCatalog.h"
#include "core/TangPaletteUtil.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/CommandLine.h"
#include "engine/MeshRenderer.h"
#include "visuals/TangMeshFactory.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace Qiluan;

namespace {

// The fallback is passed to ParseHex in the core's colour type and the result converted back, so
// callers can work in glm::vec4 throughout.
glm::vec4 Parse(const std::string& hex, glm::vec4 fallback) {
    const Core::Rgba c =
        Core::TangPaletteUtil::ParseHex(hex, {fallback.r, fallback.g, fallback.b, fallback.a});
    return {c.r, c.g, c.b, c.a};
}

// The shared architecture material of a world, with the values the world assembly gives it.
std::shared_ptr<Engine::Material> ArchitectureMaterial(Engine::Engine& engine, const Core::PaletteDef& pal) {
    // A missing shader gives a null material, which RenderTheme reports as a failed theme.
    std::shared_ptr<Engine::Shader> shader = engine.Shaders().Find("Qiluan/TangArchitecture");
    if (!shader) {
        return nullptr;
    }
    auto material = Engine::Material::Create(shader);
    const glm::vec4 shadow = Parse(pal.ShadowWallHex, {0.32f, 0.24f, 0.40f, 1.0f});
    material->SetColor("_TopColor", {1.0f, 0.97f, 0.92f, 1.0f});
    material->SetColor("_LeftColor", {0.95f, 0.79f, 0.70f, 1.0f});
    // Moves 38 percent of the way from the palette's shadow colour to a fixed violet, then
    // brightens by 1.25. With the fallback shadow, red goes from 0.32 to 0.381 and ends at 0.476.
    material->SetColor("_RightColor",
                       (shadow + (glm::vec4(0.48f, 0.42f, 0.60f, 1.0f) - shadow) * 0.38f) * 1.25f);
    material->SetColor("_BottomColor", {0.18f, 0.14f, 0.26f, 1.0f});
    material->SetColor("_GradientTint", Parse(pal.SkyTopHex, {0.16f, 0.16f, 0.30f, 1.0f}) * 1.35f);
    material->SetColor("_GoldLineColor", Parse(pal.GoldTrimHex, {0.93f, 0.76f, 0.40f, 1.0f}));
    material->SetColor("_FogColor", Parse(pal.FogHex, {0.80f, 0.52f, 0.44f, 1.0f}));
    material->SetFloat("_FogBottomY", -7.8f);
    material->SetFloat("_FogTopY", 0.5f);
    return material;
}

// The first chapter of each theme lends the gallery its palette.
std::map<Core::ArchTheme, Core::LevelDefinition> ChapterPerTheme() {
    std::map<Core::ArchTheme, Core::LevelDefinition> result;
    // The loop keeps the returned vector alive until it ends, so its elements can be moved from.
    for (Core::LevelDefinition& level : Core::TangLevelCatalog::CreateAllLevels()) {
        // try_emplace does nothing when the theme is already present, which is how the first
        // chapter wins; a later chapter of the same theme is not moved from. The map is ordered by
        // theme, and so is the order in which main renders.
        result.try_emplace(level.ArchitectureTheme, std::move(level));
    }
    return result;
}

// The numbers matter only when Focused is set; otherwise the layout's own framing stays in force.
struct Framing {
    bool Focused = false;
    float CenterX = 0.0f;
    float CenterY = 0.0f;
    float HalfHeight = 1.0f;
};

// "SX,SY,HALF": three finite numbers, HALF above zero.
bool ParseFocus(const std::string& text, Framing& framing) {
    std::vector<double> values;
    size_t start = 0;
    while (start <= text.size() && values.size() < 4) {
        const size_t comma = std::min(text.find(',', start), text.size());
        if (!Engine::CheckNumber(text.substr(start, comma - start), -1e6, 1e6).empty()) {
            return false;
        }
        values.push_back(std::stod(text.substr(start, comma - start)));
        start = comma + 1;
    }
    if (values.size() != 3 || values[2] <= 0.0) {
        return false;
    }
    framing.CenterX = static_cast<float>(values[0]);
    framing.CenterY = static_cast<float>(values[1]);
    framing.HalfHeight = static_cast<float>(values[2]);
    return true;
}

// Builds the layout as scene objects under one root, writes the legend alongside, captures a frame
// and destroys the root. Returns false, after printing the reason, if the shader, the frame or the
// PNG file fails.
bool RenderTheme(Engine::App& app, Core::ArchTheme theme, const Core::LevelDefinition& chapter,
                 const std::filesystem::path& outDir, const Framing& framing) {
    Engine::Engine& engine = app.GetEngine();
    Engine::Scene& scene = engine.GetScene();
    const std::string themeName = Visuals::TangMeshFactory::ThemeName(theme);
    MeshGallery::GalleryLayout layout = MeshGallery::BuildGalleryLayout(theme, chapter.Palette);
    // Focus changes just the camera's framing. The whole layout is still built, and the legend
    // lists it in full.
    if (framing.Focused) {
        layout.ScreenCenter = MeshGallery::ScreenPoint(framing.CenterX, framing.CenterY);
        layout.ScreenHalfHeight = framing.HalfHeight;
    }
    const std::string stem = "gallery_" + themeName + (framing.Focused ? "_focus" : "");

    // Fetched before anything is added to the scene, so the early return has no objects to clean
    // up.
    auto material = ArchitectureMaterial(engine, chapter.Palette);
    if (!material) {
        std::fprintf(stderr, "mesh-gallery: shader Qiluan/TangArchitecture not found\n");
        return false;
    }

    Engine::GameObject& root = scene.CreateObject("Gallery_" + themeName);
    // The camera is a child of the root like the meshes, so the one Destroy call on the root
    // covers it as well.
    Engine::GameObject& cameraObject = scene.CreateObject("GalleryCamera", &root.GetTransform());
    auto& camera = cameraObject.AddComponent<Engine::Camera>();
    const glm::quat iso = Engine::EulerToQuat({35.26439f, 45.0f, 0.0f});
    cameraObject.GetTransform().SetRotation(iso);
    // Steps back 60 units against the viewing direction, which is about (0.577, -0.577, 0.577), so
    // the camera ends up above the layout. In an orthographic view the distance does not affect
    // size, but it has to keep the layout between the near plane at 0.3 and the far plane at 200.
    cameraObject.GetTransform().SetPosition(layout.ScreenCenter - (iso * glm::vec3(0, 0, 1)) * 60.0f);
    camera.OrthographicSize = layout.ScreenHalfHeight;
    camera.NearClip = 0.3f;
    camera.FarClip = 200.0f;
    camera.BackgroundColor = Parse(chapter.Palette.SkyMidHex, {0.35f, 0.3f, 0.45f, 1.0f});
    scene.SetMainCamera(&camera);

    // Opened and filled before the capture, so the legend is written even if no frame comes back.
    std::ofstream legend(outDir / (stem + ".txt"));
    legend << "Meshes of theme " << themeName << " (palette of chapter " << chapter.Id
           << "), rows top to bottom, columns left to right:\n";
    std::string lastCell;
    for (const MeshGallery::GalleryItem& item : layout.Items) {
        // An item in the same cell as the one before it is indented further and marked with a
        // plus, so tile and ornament read as a stack. This relies on the layout adding them one
        // after the other. The scale is cut to three characters: 2.6 prints as 2.600000 and is
        // shown as 2.6.
        legend << (item.Cell == lastCell ? "    + " : "  ") << item.Cell << ": " << item.Mesh.Name << " ("
               << item.Mesh.Positions.size() << " vertices"
               << (item.Scale != 1.0f ? ", shown x" + std::to_string(item.Scale).substr(0, 3) : std::string())
               << ")" << (item.Note.empty() ? "" : " - " + item.Note) << "\n";
        lastCell = item.Cell;
        Engine::GameObject& object = scene.CreateObject(item.Mesh.Name, &root.GetTransform());
        object.GetTransform().SetLocalPosition(item.Position);
        object.GetTransform().SetLocalEulerAngles(item.EulerDegrees);
        object.GetTransform().SetLocalScale(glm::vec3(item.Scale));
        // The material is shared by the whole gallery, while each item gets a mesh of its own.
        auto& renderer = object.AddComponent<Engine::MeshRenderer>(Engine::Mesh::Create(item.Mesh), material);
        // Glow goes into the renderer's own property block because setting it on the shared
        // material would change the other meshes too. Items without glow keep the material's
        // values.
        if (item.Emission.Strength > 0.0f) {
            Engine::PropertyBlock& block = renderer.GetPropertyBlock();
            block.SetColor("_EmissionColor", item.Emission.Color);
            block.SetFloat("_EmissionStrength", item.Emission.Strength);
            block.SetFloat("_PulseSpeed", item.Emission.PulseSpeed);
        }
    }

    const std::optional<Engine::Image> image = app.RenderAndCapture();
    // Done before the image is checked, so a failed capture also leaves the scene clear for the
    // next theme.
    scene.Destroy(root);
    scene.FlushDestroyed();
    if (!image) {
        std::fprintf(stderr, "mesh-gallery: no GPU frame to capture\n");
        return false;
    }
    const std::filesystem::path png = outDir / (stem + ".png");
    std::string error;
    if (!Engine::WritePng(png, *image, &error)) {
        std::fprintf(stderr, "mesh-gallery: %s\n", error.c_str());
        return false;
    }
    std::printf("%s\n", png.string().c_str());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Engine::AppConfig config = Engine::OffscreenGlConfig(1800, 1700);
    config.Title = "Qiluan mesh gallery";
    std::filesystem::path outDir = "mesh-gallery";
    std::string focus;
    Engine::CommandLine cli("qiluan-mesh-gallery",
                            "Renders every procedural mesh of each chapter theme to PNG, with a legend.");
    cli.AddText("--focus", focus, "SX,SY,HALF",
                "frame a part of the layout: centre in screen units and half the visible height");
    cli.AddOutputFolder(outDir, "where the PNGs go (default mesh-gallery)");
    cli.AddEngineSwitches(config);
    if (const auto exit = cli.Parse(argc, argv)) {
        return *exit;
    }
    Framing framing;
    if (!focus.empty()) {
        framing.Focused = ParseFocus(focus, framing);
        if (!framing.Focused) {
            std::fprintf(stderr,
                         "qiluan-mesh-gallery: --focus needs SX,SY,HALF (finite, HALF > 0), got '%s'\n",
                         focus.c_str());
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "mesh-gallery: cannot create %s: %s\n", outDir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }

    Engine::App app(config);
    if (!app.Ok() || !app.HasGpu()) {
        std::fprintf(stderr, "mesh-gallery: no GL context (%s); try SDL_VIDEODRIVER=offscreen\n",
                     app.Error().c_str());
        return 1;
    }
    int failures = 0;
    for (const auto& [theme, chapter] : ChapterPerTheme()) {
        failures += RenderTheme(app, theme, chapter, outDir, framing) ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
