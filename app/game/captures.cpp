// qiluan-world-captures: plays the game world offscreen and writes PNGs of what a player would see —
// every chapter's opening view (embers and set-pieces), the prologue once its wheel has opened the optical
// bridge, the protagonist mid-walk, mid-warp through a moon gate, the guidance beacon on the wheel and on a
// tile, an optical crossing burst, the victory bloom, her silhouette behind the chapter-1 pagoda and a stair
// close-up (the last two enlarged crops).
//
//   qiluan-world-captures [engine switches] [output directory]      (default "world-captures", 1080 × 1920)
#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleMove.h"
#include "core/PuzzleSolver.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/CommandLine.h"
#include "engine/Image.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "game/ComposeTangGame.h"
#include "gameplay/ChapterWorld.h"
#include "gameplay/MechanismView.h"
#include "gameplay/NodeView.h"
#include "gameplay/ProtagonistController.h"
#include "gameplay/TangGameController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace Qiluan;

namespace {

class CaptureSession {
public:
    CaptureSession(Engine::App& app, Gameplay::TangGameController& game, std::filesystem::path dir)
        : _app(app), _game(game), _dir(std::move(dir)) {}

    bool Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (!_app.RunFrame()) {
                return false;
            }
        }
        return true;
    }
    void WaitIdle(int maxFrames = 600) {
        for (int i = 0; i < maxFrames && _game.IsBusyAnimating(); ++i) {
            _app.RunFrame();
        }
    }
    // Frames until `done` holds (at most maxFrames); then the frame just drawn is written.
    bool CaptureWhen(const std::string& name, const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            _app.RunFrame();
        }
        return Write(name);
    }
    bool Write(const std::string& name) { return WriteImage(name, _app.CaptureLastFrame()); }
    // A square of the last frame around a world point, `half` pixels each way, enlarged `zoom` times (so
    // that thin faults such as a striped seam or a faint silhouette can be seen).
    bool WriteCloseUp(const std::string& name, glm::vec3 world, int half, int zoom) {
        auto frame = _app.CaptureLastFrame();
        if (!frame) {
            return WriteImage(name, std::nullopt);
        }
        const glm::vec3 s = _game.MainCamera()->WorldToScreenPoint(world);
        // Screen y grows upwards; the picture's rows run top to bottom.
        const int cx = static_cast<int>(s.x);
        const int cy = frame->Height - static_cast<int>(s.y);
        Engine::Image crop;
        crop.Width = crop.Height = 2 * half * zoom;
        crop.Pixels.assign(static_cast<size_t>(crop.Width) * crop.Height * 4, 0);
        for (int y = 0; y < crop.Height; ++y) {
            for (int x = 0; x < crop.Width; ++x) {
                const int sx = std::clamp(cx - half + x / zoom, 0, frame->Width - 1);
                const int sy = std::clamp(cy - half + y / zoom, 0, frame->Height - 1);
                std::copy_n(frame->At(sx, sy), 4,
                            crop.Pixels.data() + (static_cast<size_t>(y) * crop.Width + x) * 4);
            }
        }
        return WriteImage(name, std::move(crop));
    }
    bool WriteImage(const std::string& name, const std::optional<Engine::Image>& image) {
        if (!image) {
            std::fprintf(stderr, "qiluan-world-captures: no frame to capture (no GPU?)\n");
            return false;
        }
        const std::filesystem::path file = _dir / (name + ".png");
        std::string error;
        if (!Engine::WritePng(file, *image, &error)) {
            std::fprintf(stderr, "qiluan-world-captures: %s\n", error.c_str());
            return false;
        }
        std::printf("%s\n", file.string().c_str());
        return true;
    }
    // Plays solution steps [0, count) of the current chapter at full speed.
    void PlaySteps(const std::vector<Core::SolverStep>& steps, size_t count) {
        for (size_t i = 0; i < count && i < steps.size(); ++i) {
            Perform(steps[i]);
            WaitIdle();
        }
    }
    void Perform(const Core::SolverStep& step) {
        const Core::Move move = Core::Move::FromStep(step);
        if (move.Kind == Core::MoveKind::OperateMechanism) {
            _game.ExecuteMechanismStep(move.TargetId, move.Delta);
        } else {
            _game.ExecuteWalkToNode(move.TargetId);
        }
    }

    int CountNamed(std::string_view name) const {
        int n = 0;
        for (const Engine::GameObject* obj : _app.GetEngine().GetScene().Objects()) {
            n += obj->Name() == name ? 1 : 0;
        }
        return n;
    }
    // The beacon where guidance puts it for `step`: on a mechanism's handle, turning the way to go, or on
    // a tile's walk surface.
    void ShowBeaconFor(const Core::SolverStep& step) {
        const Gameplay::ChapterWorld* world = _game.World();
        const Core::LevelDefinition* level = _game.CurrentLevel();
        if (world == nullptr || level == nullptr) {
            return;
        }
        const bool mech = step.Kind == Core::SolverActionKind::OperateMechanism;
        const glm::vec3 at = _game.GuidanceBeaconSpot(step);
        world->Vfx().SetGuidanceBeacon(true, at, mech, mech ? step.Delta : 1, Gameplay::PaletteGold(level),
                                       Gameplay::PaletteJade(level));
        // A step back is a drag: the arrow shows which way.
        const glm::vec3 along = _game.HandleDragDirection(-1);
        const Engine::Camera* cam = _game.MainCamera();
        const glm::vec3 across =
            cam != nullptr ? glm::cross(cam->GetTransform().Forward(), along) : glm::vec3(0);
        world->Vfx().SetBeaconDragArrow(mech && step.Delta < 0, along, across, Gameplay::PaletteJade(level));
    }
    // The frame and an enlarged square of it around `world` ("<name>_closeup").
    bool WriteWithCloseUp(const std::string& name, glm::vec3 world, int half = 150, int zoom = 3) {
        const bool full = Write(name);
        return WriteCloseUp(name + "_closeup", world, half, zoom) && full;
    }
    glm::vec3 BeaconPointFor(const Core::SolverStep& step) const { return _game.GuidanceBeaconSpot(step); }
    glm::vec3 HeroPoint() const {
        Gameplay::ProtagonistController* hero = _game.Protagonist();
        return hero != nullptr ? hero->GetTransform().Position() + glm::vec3(0.0f, 0.4f, 0.0f)
                               : glm::vec3(0.0f);
    }
    void HideBeacon() {
        if (const Gameplay::ChapterWorld* world = _game.World()) {
            world->Vfx().SetGuidanceBeacon(false, {}, false, 1, {}, {});
        }
    }

    // How well `object` stands out from what is around it on screen: the frame is drawn with it and without
    // it, the pixels that change near `world` are its silhouette, and a band a few pixels wide around them is
    // what it is seen against. The answer is the WCAG contrast ratio of their mean relative luminances
    // (1 to 21); 0 when nothing of it shows.
    double ContrastOf(Engine::GameObject& object, glm::vec3 world) {
        Frames(1);
        const auto with = _app.CaptureLastFrame();
        const bool wasActive = object.ActiveSelf();
        object.SetActive(false);
        Frames(1);
        const auto without = _app.CaptureLastFrame();
        object.SetActive(wasActive);
        Frames(1);
        if (!with || !without || with->Width != without->Width || with->Height != without->Height) {
            return 0.0;
        }
        const int w = with->Width, h = with->Height;
        const glm::vec3 s = _game.MainCamera()->WorldToScreenPoint(world);
        const int cx = static_cast<int>(s.x), cy = h - static_cast<int>(s.y);
        // The window keeps the embers and clouds that drift between the two frames out of the silhouette.
        constexpr int Half = 170, Band = 6, Threshold = 24;
        const int x0 = std::max(0, cx - Half), x1 = std::min(w, cx + Half);
        const int y0 = std::max(0, cy - Half), y1 = std::min(h, cy + Half);
        if (x0 >= x1 || y0 >= y1) {
            return 0.0;
        }
        const int ww = x1 - x0, wh = y1 - y0;
        std::vector<uint8_t> mask(static_cast<size_t>(ww) * wh, 0); // 1 silhouette, 2 band
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint8_t* a = with->At(x, y);
                const uint8_t* b = without->At(x, y);
                int d = 0;
                for (int c = 0; c < 3; ++c) {
                    d = std::max(d, std::abs(static_cast<int>(a[c]) - static_cast<int>(b[c])));
                }
                mask[static_cast<size_t>(y - y0) * ww + (x - x0)] = d > Threshold ? 1 : 0;
            }
        }
        for (int y = 0; y < wh; ++y) {
            for (int x = 0; x < ww; ++x) {
                if (mask[static_cast<size_t>(y) * ww + x] != 1) {
                    continue;
                }
                for (int dy = -Band; dy <= Band; ++dy) {
                    for (int dx = -Band; dx <= Band; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < ww && ny < wh &&
                            mask[static_cast<size_t>(ny) * ww + nx] == 0) {
                            mask[static_cast<size_t>(ny) * ww + nx] = 2;
                        }
                    }
                }
            }
        }
        const auto luminance = [](const uint8_t* p) {
            const auto lin = [](uint8_t v) {
                const double c = v / 255.0;
                return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
        };
        double inside = 0.0, around = 0.0;
        int nInside = 0, nAround = 0;
        for (int y = 0; y < wh; ++y) {
            for (int x = 0; x < ww; ++x) {
                const uint8_t m = mask[static_cast<size_t>(y) * ww + x];
                if (m == 1) {
                    inside += luminance(with->At(x0 + x, y0 + y));
                    ++nInside;
                } else if (m == 2) {
                    around += luminance(with->At(x0 + x, y0 + y));
                    ++nAround;
                }
            }
        }
        if (nInside < 20 || nAround == 0) {
            return 0.0;
        }
        const double a = inside / nInside, b = around / nAround;
        return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    }

    // How much of a handle's footprint something nearer hides (0 to 1): the pixels it changes in the frame,
    // drawn without its silhouette pass, against those it changes with nothing else drawn.
    double CoverageOf(Engine::GameObject& handle, glm::vec3 world) {
        auto* renderer = handle.GetComponent<Engine::Renderer>();
        if (renderer == nullptr) {
            return 0.0;
        }
        const bool seeThrough = renderer->SeeThrough;
        renderer->SeeThrough = false;
        // Lit up in a colour nothing else has, so that every pixel of it that shows is counted.
        const Engine::PropertyBlock block = renderer->GetPropertyBlock();
        Engine::PropertyBlock marked = block;
        marked.SetColor("_EmissionColor", {1.0f, 0.0f, 1.0f, 1.0f});
        marked.SetFloat("_EmissionStrength", 3.0f);
        marked.SetFloat("_PulseSpeed", 0.0f);
        renderer->SetPropertyBlock(marked);
        // Only what is not its own mechanism counts as standing in front: the knob sits in its wheel.
        std::vector<Engine::Renderer*> hidden;
        const auto hide = [&](bool ownMechanismOnly) {
            const Engine::Transform* mechanism = handle.GetTransform().Parent();
            for (Engine::GameObject* obj : _app.GetEngine().GetScene().Objects()) {
                auto* other = obj->GetComponent<Engine::Renderer>();
                if (other == nullptr || other == renderer || !other->Enabled()) {
                    continue;
                }
                bool own = false;
                for (const Engine::Transform* t = &obj->GetTransform(); t != nullptr && !own;
                     t = t->Parent()) {
                    own = t == mechanism;
                }
                if (own || !ownMechanismOnly) {
                    other->SetEnabled(false);
                    hidden.push_back(other);
                }
            }
        };
        hide(true);
        const int visible = ChangedPixels(handle, world);
        hide(false);
        const int footprint = ChangedPixels(handle, world);
        for (Engine::Renderer* other : hidden) {
            other->SetEnabled(true);
        }
        renderer->SeeThrough = seeThrough;
        renderer->SetPropertyBlock(block);
        return footprint > 0 ? std::clamp(1.0 - static_cast<double>(visible) / footprint, 0.0, 1.0) : 0.0;
    }

private:
    // Pixels near `world` that differ between the frame drawn with `object` and without it.
    int ChangedPixels(Engine::GameObject& object, glm::vec3 world) {
        Frames(1);
        const auto with = _app.CaptureLastFrame();
        const bool wasActive = object.ActiveSelf();
        object.SetActive(false);
        Frames(1);
        const auto without = _app.CaptureLastFrame();
        object.SetActive(wasActive);
        Frames(1);
        if (!with || !without || with->Width != without->Width || with->Height != without->Height) {
            return 0;
        }
        const int w = with->Width, h = with->Height;
        const glm::vec3 s = _game.MainCamera()->WorldToScreenPoint(world);
        const int cx = static_cast<int>(s.x), cy = h - static_cast<int>(s.y);
        constexpr int Half = 170, Threshold = 24;
        int changed = 0;
        for (int y = std::max(0, cy - Half); y < std::min(h, cy + Half); ++y) {
            for (int x = std::max(0, cx - Half); x < std::min(w, cx + Half); ++x) {
                const uint8_t* a = with->At(x, y);
                const uint8_t* b = without->At(x, y);
                int d = 0;
                for (int c = 0; c < 3; ++c) {
                    d = std::max(d, std::abs(static_cast<int>(a[c]) - static_cast<int>(b[c])));
                }
                changed += d > Threshold ? 1 : 0;
            }
        }
        return changed;
    }

    Engine::App& _app;
    Gameplay::TangGameController& _game;
    std::filesystem::path _dir;
};

// Solves from the level's initial state, not from the live game, so the steps fit only a chapter
// that has just been started.
std::vector<Core::SolverStep> SolutionOf(const Core::LevelDefinition& level) {
    return Core::PuzzleSolver::SolveFromState(level, Core::PuzzleState::CreateInitial(level), 10'000'000,
                                              false)
        .Solution;
}

} // namespace

int main(int argc, char** argv) {
    Engine::AppConfig config = Engine::OffscreenGlConfig(1080, 1920);
    std::filesystem::path dir = "world-captures";
    Engine::CommandLine cli("qiluan-world-captures", "Plays the game world offscreen and writes PNGs of it.");
    cli.AddOutputFolder(dir, "where the PNGs go (default world-captures)");
    bool contrastOnly = false;
    cli.AddFlag("--contrast", contrastOnly,
                "write no pictures: report how well 云裳 and each handle stand out in every chapter's "
                "opening, and how "
                "much of each handle what stands in front of it hides");
    cli.AddEngineSwitches(config);
    if (const auto exit = cli.Parse(argc, argv)) {
        return *exit;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The pictures show every chapter from its start: a player's saved progress or attempt in play must
    // neither change them nor be changed by them, so without --data-dir the session keeps its saves in a
    // scratch folder of its own.
    std::filesystem::path scratch;
    if (config.DataDir.empty()) {
        scratch = std::filesystem::temp_directory_path(ec) /
                  ("qiluan-world-captures-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(scratch, ec);
        config.DataDir = scratch.string();
    }
    struct ScratchCleanup {
        std::filesystem::path Folder;
        ~ScratchCleanup() {
            std::error_code ignored;
            if (!Folder.empty()) {
                std::filesystem::remove_all(Folder, ignored);
            }
        }
    } cleanup{scratch};
    Engine::App app(config);
    if (!app.Ok()) {
        std::fprintf(stderr, "qiluan-world-captures: %s\n", app.Error().c_str());
        return 2;
    }
    Gameplay::TangGameController& game = Game::ComposeTangGame(app.GetEngine().GetScene());
    CaptureSession session(app, game, dir);
    bool ok = true;

    if (contrastOnly) {
        for (int chapter = 0; chapter < static_cast<int>(game.Levels().size()); ++chapter) {
            game.StartLevel(chapter, false);
            session.Frames(45);
            if (Gameplay::ProtagonistController* hero = game.Protagonist()) {
                if (Engine::Transform* visual = hero->GetTransform().Find("Visual")) {
                    std::printf("contrast: chapter %d protagonist %.2f:1\n", chapter,
                                session.ContrastOf(visual->Owner(), session.HeroPoint()));
                }
            }
            for (const Core::MechanismDef& mech : game.CurrentLevel()->Mechanisms) {
                const Gameplay::MechanismView* view = game.FindMechanismView(mech.Id);
                if (view == nullptr || view->HandleTransform == nullptr) {
                    continue;
                }
                std::printf(
                    "contrast: chapter %d handle %d %.2f:1\n", chapter, mech.Id,
                    session.ContrastOf(view->HandleTransform->Owner(), view->HandleTransform->Position()));
                const double covered =
                    session.CoverageOf(view->HandleTransform->Owner(), view->HandleTransform->Position());
                std::printf("cover: chapter %d handle %d %.0f%% hidden by what stands in front%s\n", chapter,
                            mech.Id, 100.0 * covered, covered > 0.25 ? " (more than a quarter)" : "");
            }
        }
        return 0;
    }

    for (int chapter = 0; chapter < static_cast<int>(game.Levels().size()); ++chapter) {
        game.StartLevel(chapter, false);
        session.Frames(45);
        ok &= session.Write("chapter" + std::to_string(chapter) + "_opening");
    }

    // The prologue: play until its wheel has turned and opened the bridge, then mid-walk across it.
    game.StartLevel(0, false);
    session.Frames(5);
    const std::vector<Core::SolverStep> prologue = SolutionOf(*game.CurrentLevel());
    size_t firstOperate = 0;
    while (firstOperate < prologue.size() &&
           prologue[firstOperate].Kind != Core::SolverActionKind::OperateMechanism) {
        ++firstOperate;
    }
    session.PlaySteps(prologue, firstOperate + 1);
    session.Frames(20);
    ok &= session.Write("prologue_after_wheel");
    if (firstOperate + 1 < prologue.size()) {
        session.Perform(prologue[firstOperate + 1]);
        session.Frames(10);
        ok &= session.Write("prologue_mid_walk");
        session.WaitIdle();
    }

    // The prologue's guidance beacon: on the wheel (the first turn of the solution) and on a tile (the
    // first walk), shown as guidance shows it.
    {
        game.StartLevel(0, false);
        session.Frames(5);
        const auto isOperate = [](const Core::SolverStep& s) {
            return s.Kind == Core::SolverActionKind::OperateMechanism;
        };
        const auto wheel = std::find_if(prologue.begin(), prologue.end(), isOperate);
        const auto tile = std::find_if_not(prologue.begin(), prologue.end(), isOperate);
        if (wheel != prologue.end()) {
            session.ShowBeaconFor(*wheel);
            session.Frames(30);
            ok &= session.WriteWithCloseUp("prologue_beacon_wheel", session.BeaconPointFor(*wheel));
        }
        if (tile != prologue.end()) {
            session.ShowBeaconFor(*tile);
            session.Frames(30);
            ok &= session.WriteWithCloseUp("prologue_beacon_tile", session.BeaconPointFor(*tile));
        }
        session.HideBeacon();
    }

    // The beacon asking for a turn back, with its drag arrow, on the prologue's wheel; then forward and back
    // on the first slider of the chapters.
    {
        game.StartLevel(0, false);
        session.Frames(5);
        const auto wheel = std::find_if(prologue.begin(), prologue.end(), [](const Core::SolverStep& s) {
            return s.Kind == Core::SolverActionKind::OperateMechanism;
        });
        if (wheel != prologue.end()) {
            Core::SolverStep back = *wheel;
            back.Delta = -1;
            session.ShowBeaconFor(back);
            session.Frames(30);
            ok &= session.WriteWithCloseUp("prologue_beacon_reverse", session.BeaconPointFor(back));
        }
        session.HideBeacon();
        bool sliderShot = false;
        for (int chapter = 0; chapter < static_cast<int>(game.Levels().size()) && !sliderShot; ++chapter) {
            for (const Core::MechanismDef& mech : game.Levels()[static_cast<size_t>(chapter)].Mechanisms) {
                if (mech.Kind != Core::MechanismKind::Slide || !mech.PlayerControllable) {
                    continue;
                }
                game.StartLevel(chapter, false);
                session.Frames(5);
                Core::SolverStep step;
                step.Kind = Core::SolverActionKind::OperateMechanism;
                step.TargetId = mech.Id;
                const std::string name = "chapter" + std::to_string(chapter) + "_beacon_slider";
                for (int delta : {1, -1}) {
                    step.Delta = delta;
                    session.ShowBeaconFor(step);
                    session.Frames(30);
                    ok &= session.WriteWithCloseUp(name + (delta < 0 ? "_reverse" : ""),
                                                   session.BeaconPointFor(step));
                }
                session.HideBeacon();
                sliderShot = true;
                break;
            }
        }
    }

    // Every handle of every chapter's opening, enlarged: what may stand in front of it.
    for (int chapter = 0; chapter < static_cast<int>(game.Levels().size()); ++chapter) {
        game.StartLevel(chapter, false);
        session.Frames(30);
        for (const Core::MechanismDef& mech : game.Levels()[static_cast<size_t>(chapter)].Mechanisms) {
            if (mech.PlayerControllable) {
                ok &= session.WriteCloseUp("chapter" + std::to_string(chapter) + "_handle" +
                                               std::to_string(mech.Id),
                                           game.GetMechanismHandleWorldPos(mech.Id), 110, 2);
            }
        }
    }

    // The prologue played through: the burst of its first optical crossing, a moment after the jump, and
    // the victory bloom on the lotus altar.
    {
        game.StartLevel(0, false);
        session.Frames(5);
        bool burstShot = false;
        for (size_t i = 0; i < prologue.size(); ++i) {
            const bool last = i + 1 == prologue.size();
            if (prologue[i].UsedOptical && !burstShot) {
                const int ripples = session.CountNamed("GoldenRipple");
                session.Perform(prologue[i]);
                session.CaptureWhen("prologue_optical_burst_start",
                                    [&] { return session.CountNamed("GoldenRipple") > ripples; });
                session.Frames(9);
                ok &= session.WriteWithCloseUp("prologue_optical_burst", session.HeroPoint());
                burstShot = true;
                session.WaitIdle();
                continue;
            }
            session.Perform(prologue[i]);
            if (last) {
                session.CaptureWhen("prologue_victory_arrival", [&] { return game.IsLevelCleared(); });
                session.Frames(24);
                ok &= session.WriteWithCloseUp("prologue_victory_bloom",
                                               session.HeroPoint() + glm::vec3(0, 0.6f, 0), 220, 2);
            }
            session.WaitIdle();
        }
    }

    // The chapters that start her beside the start pagoda (1, 2, 3 and 5): where its roof covers her she is
    // drawn as a silhouette through it (enlarged crops around her).
    for (int chapter : {1, 2, 3, 5}) {
        if (chapter >= static_cast<int>(game.Levels().size())) {
            continue;
        }
        game.StartLevel(chapter, false);
        session.Frames(30);
        ok &= session.WriteCloseUp("chapter" + std::to_string(chapter) + "_silhouette", session.HeroPoint(),
                                   160, 3);
    }

    // A stair close-up: the first stair tile of the first chapter that has one, enlarged.
    for (int chapter = 0; chapter < static_cast<int>(game.Levels().size()); ++chapter) {
        const Core::LevelDefinition& level = game.Levels()[static_cast<size_t>(chapter)];
        const auto stair = std::find_if(level.Nodes.begin(), level.Nodes.end(), [](const Core::NodeDef& n) {
            return n.Kind == Core::NodeKind::Stair;
        });
        if (stair == level.Nodes.end()) {
            continue;
        }
        game.StartLevel(chapter, false);
        session.Frames(20);
        ok &= session.WriteCloseUp("chapter" + std::to_string(chapter) + "_stair_closeup",
                                   game.GetNodeWorldCenter(stair->Id), 110, 4);
        break;
    }

    // Mid-warp: the first chapter whose solution warps through a moon gate.
    for (int chapter = 1; chapter < static_cast<int>(game.Levels().size()); ++chapter) {
        game.StartLevel(chapter, false);
        session.Frames(2);
        const Core::LevelDefinition& level = *game.CurrentLevel();
        const std::vector<Core::SolverStep> steps = SolutionOf(level);
        // Replayed through the rules: the first step whose arrival warps.
        size_t portalStep = steps.size();
        Core::PuzzleState replay = game.CurrentState();
        for (size_t i = 0; i < steps.size(); ++i) {
            const Core::MoveResult move = Core::ApplyMove(level, replay, Core::Move::FromStep(steps[i]));
            if (move.Arrival.Kind == Core::ArrivalKind::PortalWarp) {
                portalStep = i;
                break;
            }
            replay = move.After;
        }
        if (portalStep == steps.size()) {
            continue;
        }
        session.PlaySteps(steps, portalStep);
        session.Perform(steps[portalStep]);
        Engine::Transform* visual = nullptr;
        if (Gameplay::ProtagonistController* hero = game.Protagonist()) {
            visual = hero->GetTransform().Find("Visual");
        }
        ok &= session.CaptureWhen("chapter" + std::to_string(chapter) + "_mid_warp",
                                  [&] { return visual != nullptr && visual->LocalScale().x < 0.45f; });
        break;
    }

    // Chapter 2's folding bridge turned by its first step and at rest again: its faces are lit as they
    // now face (a top turned down must not stay lit, a side turned up must not read as a hole).
    {
        game.StartLevel(2, false);
        session.Frames(2);
        const std::vector<Core::SolverStep> steps = SolutionOf(*game.CurrentLevel());
        session.PlaySteps(steps, 1);
        session.Frames(40);
        ok &= session.WriteWithCloseUp("chapter2_bridge_turned", game.GetMechanismHandleWorldPos(0), 260, 2);
    }
    return ok ? 0 : 1;
}
