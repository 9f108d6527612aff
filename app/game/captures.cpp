// qiluan-world-captures: plays the game world offscreen and writes PNGs of what a player would see —
// every chapter's opening view, the prologue once its wheel has opened the optical bridge, the protagonist
// mid-walk, and mid-warp through a moon gate.
//
//   qiluan-world-captures [engine switches] [output directory]      (default "world-captures", 1080 × 1920)
#include "app/game/ComposeTangGame.h"
#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleMove.h"
#include "core/PuzzleSolver.h"
#include "engine/App.h"
#include "engine/CommandLine.h"
#include "engine/Image.h"
#include "gameplay/ProtagonistController.h"
#include "gameplay/TangGameController.h"

#include <cstdio>
#include <filesystem>
#include <functional>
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
    bool Write(const std::string& name) {
        auto image = _app.CaptureLastFrame();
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

private:
    Engine::App& _app;
    Gameplay::TangGameController& _game;
    std::filesystem::path _dir;
};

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
    cli.AddEngineSwitches(config);
    if (const auto exit = cli.Parse(argc, argv)) {
        return *exit;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    Engine::App app(config);
    if (!app.Ok()) {
        std::fprintf(stderr, "qiluan-world-captures: %s\n", app.Error().c_str());
        return 2;
    }
    Gameplay::TangGameController& game = Game::ComposeTangGame(app.GetEngine().GetScene());
    CaptureSession session(app, game, dir);
    bool ok = true;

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
    return ok ? 0 : 1;
}
