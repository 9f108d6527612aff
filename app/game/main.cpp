// qiluan: opens the portrait window and starts the game. Until the title screen exists, a chapter starts
// playing at once: --chapter N (default 0). Also takes every engine switch (--script, --capture,
// --data-dir, --size, --headless, ...).
#include "app/game/ComposeTangGame.h"
#include "audio/TangMusicLoader.h"
#include "engine/App.h"
#include "engine/CommandLine.h"
#include "engine/audio/AudioOutput.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace Qiluan;
    Engine::AppConfig config;
    config.FitToDisplay = true; // a desktop player's window: portrait, most of the screen's height
    int chapter = 0;
    Engine::CommandLine cli("qiluan",
                            "绮鸾云阶: the game. Until the title screen exists, a chapter starts at once.");
    // Out-of-range chapters are clamped by the controller; the bound only keeps the number sane.
    cli.AddInt("--chapter", chapter, -1000, 1000, "start chapter N (default 0)");
    cli.AddEngineSwitches(config);
    if (const auto exit = cli.Parse(argc, argv)) {
        return *exit;
    }
    // Sound: the mixer on the default output (silent when there is no sound card). Made before the app so
    // that it outlives the game, whose scene (and its audio sources) goes with the app.
    Engine::AudioOutput audio;
    Engine::App app(config);
    if (!app.Ok()) {
        std::fprintf(stderr, "qiluan: %s\n", app.Error().c_str());
        return 2;
    }
    app.SetAudio(&audio);
    Engine::Engine& engine = app.GetEngine();
    Engine::Resources& resources = engine.GetResources();

    auto& controller =
        Game::ComposeTangGame(engine.GetScene(), {&audio.Mixer(), Audio::MakeMusicLoader(resources)});
    controller.StartLevel(chapter, false);
    const int code = app.Run();
    // Quitting should feel instant: silence the sound now and let the process end close the device.
    audio.Device().StopForExit();
    return code;
}
