// Start-up options of an engine executable and the command-line switches every one of them accepts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Engine {

enum class RenderBackend {
    Auto, // GL when a context can be made, else the null backend (with a warning)
    Gl,   // GL or fail
    Null  // no window, no GL: the scene and frame loop only
};

struct AppConfig {
    std::string Title = "绮鸾云阶";
    int Width = 540; // logical window size; the drawable may be larger on high-DPI screens
    int Height = 960;
    bool Resizable = true;
    bool HiddenWindow = false; // offscreen rendering (capture tools, tests)
    RenderBackend Backend = RenderBackend::Auto;
    bool Vsync = true;
    int MsaaSamples = 4;     // 0 or 1: no multisampling
    std::string DataDir;     // --data-dir (else $QILUAN_DATA_DIR, else the preference directory)
    std::string CapturePath; // --capture out.png
    std::vector<int>
        CaptureFrames;         // --capture-frame N (repeatable; default 1 when capturing). Exit after last.
    std::string ScriptPath;    // --script file
    int MaxFrames = 0;         // --frames N: quit after N frames (0: run until closed)
    double FixedDeltaTime = 0; // --fixed-dt S: every frame lasts S seconds (default 1/60 when capturing)
    std::vector<std::string> ResourceRoots; // --resources DIR (repeatable), searched before the defaults
    bool Verbose = false;                   // --verbose: info-level log output
};

// A fixed-size hidden GL window without vsync, advancing a fixed 1/60 s a frame: what capture tools and GL
// tests start from.
AppConfig OffscreenGlConfig(int width, int height);

// Parses the engine's switches (EngineSwitchesHelp lists them). Unknown arguments are returned in `rest` for
// the program's own use. Nullopt with `error` set on a malformed switch.
// One line per engine switch, for the programs' --help.
std::string_view EngineSwitchesHelp();

std::optional<AppConfig> ParseCommandLine(int argc, const char* const* argv, AppConfig defaults,
                                          std::string* error, std::vector<std::string>* rest = nullptr);

} // namespace Qiluan::Engine
