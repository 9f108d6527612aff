// qiluan-sandbox: runs the engine's sample scene in a window, or headless with --capture/--headless.
#include "app/sandbox/SandboxScene.h"

#include "engine/App.h"

#include <cstdio>

// Bad arguments and a failed App start both exit with 2, before any scene is built. After that the
// exit code is whatever Run returns. The scene's handles are dropped, as nothing here looks
// objects up.
int main(int argc, char** argv) {
    using namespace Qiluan::Engine;
    std::string error;
    AppConfig defaults;
    defaults.Title = "Qiluan sandbox";
    auto config = ParseCommandLine(argc, argv, defaults, &error);
    if (!config) {
        std::fprintf(stderr, "qiluan-sandbox: %s\n", error.c_str());
        return 2;
    }
    App app(*config);
    if (!app.Ok()) {
        std::fprintf(stderr, "qiluan-sandbox: %s\n", app.Error().c_str());
        return 2;
    }
    Qiluan::Sandbox::BuildSandboxScene(app.GetEngine());
    return app.Run();
}
