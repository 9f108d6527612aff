// qiluan: opens the portrait window and starts the game. Until the title screen exists, a chapter starts
// playing at once: --chapter N (default 0). Also takes every engine switch (--script, --capture,
// --data-dir, --size, --headless, ...).
#include "audio/TangMusicLoader.h"
#include "engine/App.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioFile.h"
#include "engine/audio/AudioMixer.h"
#include "gameplay/TangGameController.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The chapter asked for on the command line; false (with a message) when the arguments are malformed.
bool ParseGameArguments(const std::vector<std::string>& args, int& chapter) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--chapter" && i + 1 < args.size()) {
            const std::string& value = args[++i];
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || end == nullptr || *end != '\0') {
                std::fprintf(stderr, "qiluan: --chapter needs a number, got '%s'\n", value.c_str());
                return false;
            }
            chapter = static_cast<int>(std::clamp(n, -1000L, 1000L));
        } else {
            std::fprintf(stderr, "qiluan: unknown argument '%s'\n", args[i].c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace Qiluan;
    std::string error;
    std::vector<std::string> rest;
    Engine::AppConfig defaults;
    auto config = Engine::ParseCommandLine(argc, argv, defaults, &error, &rest);
    if (!config) {
        std::fprintf(stderr, "qiluan: %s\n", error.c_str());
        return 2;
    }
    constexpr const char* usage = "usage: qiluan [--chapter N] [engine switches]\n";
    if (std::find_if(rest.begin(), rest.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; }) != rest.end()) {
        std::printf("%s%.*s", usage, static_cast<int>(Engine::EngineSwitchesHelp().size()),
                    Engine::EngineSwitchesHelp().data());
        return 0;
    }
    int chapter = 0;
    if (!ParseGameArguments(rest, chapter)) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    // Sound: the mixer on the default output (silent when there is no sound card). Made before the app so
    // that it outlives the game, whose scene (and its audio sources) goes with the app.
    Engine::AudioMixer mixer;
    Engine::App app(*config);
    if (!app.Ok()) {
        std::fprintf(stderr, "qiluan: %s\n", app.Error().c_str());
        return 2;
    }
    Engine::Engine& engine = app.GetEngine();
    std::unique_ptr<Engine::AudioDevice> device = Engine::OpenAudioDevice(mixer);
    app.AddFrameHook(Engine::FrameStage::AfterRender, [&] { device->Pump(engine.GetTime().RealDeltaTime); });
    Engine::Resources& resources = engine.GetResources();

    Gameplay::TangGameHooks hooks;
    hooks.Mixer = &mixer;
    hooks.MusicLoader = Audio::MakeMusicLoader(resources);
    Engine::GameObject& root = engine.GetScene().CreateObject("TangGame");
    auto& controller = root.AddComponent<Gameplay::TangGameController>(std::move(hooks));
    // Out-of-range chapters are clamped by the controller.
    controller.StartLevel(chapter, false);
    const int code = app.Run();
    // Quitting should feel instant: silence the sound now and let the process end close the device.
    device->StopForExit();
    return code;
}
