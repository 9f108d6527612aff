// qiluan: opens the portrait window and starts the game on its title screen; --chapter N skips the title
// and the chapter's intro and plays chapter N at once (designers, scripts). Also takes every engine switch
// (--script, --capture, --data-dir, --size, --headless, ...).
#include "audio/TangMusicLoader.h"
#include "engine/App.h"
#include "engine/Background.h"
#include "engine/CommandLine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/audio/AudioOutput.h"
#include "game/ComposeTangGame.h"
#include "game/HudBridge.h"
#include "services/SafeAreaInsets.h"
#include "services/TapPlatformService.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <vector>

int main(int argc, char** argv) {
    using namespace Qiluan;
    Engine::AppConfig config;
    config.FitToDisplay = true; // a desktop player's window: portrait, most of the screen's height
    int chapter = 0;
    Engine::CommandLine cli("qiluan", "绮鸾云阶: the game, from its title screen.");
    // Out-of-range chapters are clamped by the controller; the bound only keeps the number sane.
    const auto* chapterSwitch = cli.AddInt("--chapter", chapter, -1000, 1000,
                                           "skip the title: play chapter N at once, without its intro");
    cli.AddEngineSwitches(config);
    if (const auto exit = cli.Parse(argc, argv)) {
        return *exit;
    }
#ifndef __EMSCRIPTEN__ // a page always has its canvas
    // A player's window must be seen; runs that only compute, photograph or play a script need no display.
    config.NeedsDisplay = config.Backend != Engine::RenderBackend::Null && config.CapturePath.empty() &&
                          config.ScriptPath.empty() && config.MaxFrames == 0 && !config.HiddenWindow;
#endif
    // Every sound effect is synthesized; start-up's share of that runs on its own thread while the window
    // and GL context open, so it keeps off the way to the first frame. (Without threads, in the browser,
    // it runs when the game first asks for the clips.)
    std::future<Audio::TangStartupClips> startupClips =
        Engine::RunInBackground(&Audio::TangAudioEngine::BuildStartupClips);
    // So does the title's key art, a large picture, read from the same folders the app will search.
    Engine::Log quiet(Engine::LogLevel::Silent);
    std::vector<std::filesystem::path> roots(config.ResourceRoots.begin(), config.ResourceRoots.end());
    for (auto& root : Engine::Resources::DefaultRoots()) {
        roots.push_back(std::move(root));
    }
    const Engine::Resources pictures(std::move(roots), quiet);
    std::future<Game::DecodedPicture> keyArt =
        Engine::RunInBackground([&pictures] { return Game::DecodeTitleKeyArt(pictures); });
    // Sound: the mixer on the default output (silent when there is no sound card). Made before the app so
    // that it outlives the game, whose scene (and its audio sources) goes with the app.
    Engine::AudioOutput audio;
    Engine::App app(config);
    if (!app.Ok()) {
        std::fprintf(stderr, "qiluan: %s\n", app.Error().c_str());
        return 2;
    }
    app.SetAudio(&audio);
    app.SetSafeAreaSource(&Services::PlatformSafeAreaInsets); // Android's cutout and bars
    Engine::Engine& engine = app.GetEngine();
    Engine::Resources& resources = engine.GetResources();
    // On a player's clock a backdrop shows once decoded off this thread, the painted sky until then; fixed
    // clocks (captures, --fixed-dt) wait for it, so a run shows it at the same frame on any machine.
    engine.Pictures().SetWaitForDecodes(app.Config().FixedDeltaTime > 0);

    // Progress: the settings keys and the archive file in the data directory (the controller initialises
    // the service at start-up). Made after the app, whose log and main-thread queue it uses.
    Services::TapPlatformService platform(engine.GetLog(), engine.MainThreadHandle());

    // The interface: built by the controller at start-up, then fed the pointer and drawn by the app each
    // frame. Made after the app (it uses the engine) and gone before it; the game never calls it on the way
    // out.
    Game::HudBridgeOptions hudOptions;
    hudOptions.Platform = &platform;
    hudOptions.TitleKeyArt = [&keyArt] {
        return keyArt.get();
    };
    Game::HudBridge hud(engine, std::move(hudOptions));
    Game::TangGameOptions options;
    options.Mixer = &audio.Mixer();
    options.MusicLoader = Audio::MakeMusicLoader(resources);
    options.Platform = &platform;
    options.Hud = &hud;
    options.StartupClips = [&startupClips] {
        return startupClips.get();
    };
    auto& controller = Game::ComposeTangGame(engine.GetScene(), std::move(options));
    for (const Core::LevelDefinition& level : controller.Levels()) {
        if (controller.Progress().IsLevelCompletedSaved(level.Index)) {
            engine.GetLog().Info("progress: " + level.Id + " cleared, best " +
                                 std::to_string(controller.Progress().GetBestStepsSaved(level.Index)));
        }
    }
    if (app.Config().FixedDeltaTime > 0) { // --fixed-dt, or captures, which imply it
        // Fixed frames run faster than the clock, so a guidance table may still be building many frames
        // after the same point of a real game: such runs wait for it, and scripts see the same game on any
        // machine.
        controller.DistanceTables().SetFrameWaitBudget(std::chrono::seconds(60));
    }
    app.SetInterface(&hud);
    if (chapterSwitch->count() > 0) {
        controller.StartLevel(chapter, false);
    }
    const int exitCode = app.Run();
    app.SetInterface(nullptr);
    // Quitting should feel instant: silence the sound now and let the process end close the device.
    audio.Device().StopForExit();
    return exitCode;
}
