// Start-up options of an engine executable (engine/CommandLine.h fills them from the command line).
#pragma once

#include "engine/SafeArea.h"

#include <optional>
#include <string>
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
    // Open the window in portrait at about 85 % of the display's usable height, with Width:Height as its
    // shape, instead of at Width x Height (a desktop player's window; --size turns it off).
    bool FitToDisplay = false;
    bool Resizable = true;
    bool HiddenWindow = false; // offscreen rendering (capture tools, tests)
    // A player's window, which must be seen: with no display to show it on (no desktop session, and no
    // offscreen video driver asked for by SDL_VIDEODRIVER) the app refuses to start, saying so, instead of
    // running unseen until killed.
    bool NeedsDisplay = false;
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
    // --pause-on-focus-loss: a desktop window that loses the focus pauses like a minimised one (off by
    // default: a desktop player often keeps the game in view beside another window).
    bool PauseOnFocusLoss = false;
    // --fail-frame N (tests only, not listed by --help): frame N throws, once, so a test can see the host
    // survive a failing frame (the browser's page must go on).
    int FailFrame = 0;
    // --safe-area T,R,B,L: the window's insets in pixels, in place of what the platform reports (captures
    // and tests of a notched phone on a desktop).
    std::optional<SafeAreaInsets> SafeArea;
};

// A fixed-size hidden GL window without vsync, advancing a fixed 1/60 s a frame: what capture tools and GL
// tests start from.
AppConfig OffscreenGlConfig(int width, int height);

struct PixelSize {
    int Width = 0;
    int Height = 0;
};
// The window that FitToDisplay opens on a display whose usable area is `usable`: 85 % of its height with
// the shape of `shape`, narrowed to fit the usable width; `shape` itself when the display reports nothing.
PixelSize FitWindowToDisplay(PixelSize shape, PixelSize usable);

} // namespace Qiluan::Engine
