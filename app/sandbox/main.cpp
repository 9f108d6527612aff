// qiluan-sandbox: runs the engine's sample scene in a window, or headless with --capture/--headless.
#include "samples/SandboxScene.h"

#include "engine/App.h"
#include "engine/CommandLine.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace Qiluan::Engine;
    AppConfig config;
    config.Title = "Qiluan sandbox";
    config.FitToDisplay = true;
    CommandLine cli("qiluan-sandbox", "The engine's sample scene, in a window or headless with --capture.");
    cli.AddEngineSwitches(config);
    if (const auto exit = cli.Parse(argc, argv)) {
        return *exit;
    }
    App app(config);
    if (!app.Ok()) {
        std::fprintf(stderr, "qiluan-sandbox: %s\n", app.Error().c_str());
        return 2;
    }
    Qiluan::Sandbox::BuildSandboxScene(app.GetEngine());
    return app.Run();
}
