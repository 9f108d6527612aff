/*
 * Turns the command line into an AppConfig by laying each recognised switch over the caller's
 * defaults. Switches are read left to right, so where two set the same field the later one wins,
 * while --capture-frame and --resources add to a list. The first malformed switch ends parsing
 * with a message and no config, so half-applied values do not reach the caller. A second function
 * gives fixed settings for off-screen rendering.
 */
#include "engine/AppConfig.h"

#include <charconv>
#include <string_view>

namespace Qiluan::Engine {

namespace {
// The whole text has to be a number: 12x stops at x with characters left over and is refused, as
// are an empty string and a value too large for int.
bool ParseInt(std::string_view s, int& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// std::stod throws on text that is no number or is out of range, hence the catch; used finds
// leftovers, as in 0.5s, where 3 of 4 characters are read.
bool ParseDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}
} // namespace

std::string_view EngineSwitchesHelp() {
    return "engine switches:\n"
           "  --size WxH          window or frame size in pixels\n"
           "  --headless          no window and no GPU (null renderer)\n"
           "  --gl                render with OpenGL (the default with a window)\n"
           "  --hidden            keep the window hidden\n"
           "  --no-vsync          present without waiting for vertical sync\n"
           "  --msaa N            multisample count of the frame buffer\n"
           "  --script PATH       play the input script at PATH\n"
           "  --capture PATH      write frames to PNG at PATH\n"
           "  --capture-frame N   the frame to capture (repeatable)\n"
           "  --frames N          stop after N frames\n"
           "  --fixed-dt S        advance game time by S seconds a frame\n"
           "  --data-dir PATH     keep settings and saves in PATH\n"
           "  --resources DIR     load resources from DIR\n"
           "  --verbose           log debug lines\n";
}

std::optional<AppConfig> ParseCommandLine(int argc, const char* const* argv, AppConfig config,
                                          std::string* error, std::vector<std::string>* rest) {
    auto fail = [&](const std::string& message) -> std::optional<AppConfig> {
        if (error) {
            *error = message;
        }
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as a
        // switch. False means the command line ended after the switch.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--capture") {
            if (!value(config.CapturePath)) {
                return fail("--capture needs a file name");
            }
        } else if (arg == "--capture-frame") {
            int n = 0;
            if (!value(v) || !ParseInt(v, n) || n < 1) {
                return fail("--capture-frame needs a frame number of at least 1");
            }
            config.CaptureFrames.push_back(n);
        } else if (arg == "--script") {
            if (!value(config.ScriptPath)) {
                return fail("--script needs a file name");
            }
        } else if (arg == "--data-dir") {
            if (!value(config.DataDir)) {
                return fail("--data-dir needs a directory");
            }
        } else if (arg == "--frames") {
            if (!value(v) || !ParseInt(v, config.MaxFrames) || config.MaxFrames < 0) {
                return fail("--frames needs a non-negative count");
            }
        } else if (arg == "--fixed-dt") {
            if (!value(v) || !ParseDouble(v, config.FixedDeltaTime) || config.FixedDeltaTime < 0) {
                return fail("--fixed-dt needs seconds");
            }
        } else if (arg == "--size") {
            // For 1080x1920 the x is at 4, giving 1080 and 1920. npos stands for both a missing
            // value and a missing x, and is tested first so that substr is not used on it.
            const auto x = value(v) ? v.find('x') : std::string::npos;
            if (x == std::string::npos || !ParseInt(std::string_view(v).substr(0, x), config.Width) ||
                !ParseInt(std::string_view(v).substr(x + 1), config.Height) || config.Width < 1 ||
                config.Height < 1) {
                return fail("--size needs WIDTHxHEIGHT");
            }
        } else if (arg == "--msaa") {
            if (!value(v) || !ParseInt(v, config.MsaaSamples) || config.MsaaSamples < 0) {
                return fail("--msaa needs a sample count");
            }
        } else if (arg == "--resources") {
            if (!value(v)) {
                return fail("--resources needs a directory");
            }
            config.ResourceRoots.push_back(v);
        } else if (arg == "--headless") {
            config.Backend = RenderBackend::Null;
        } else if (arg == "--gl") {
            config.Backend = RenderBackend::Gl;
        } else if (arg == "--hidden") {
            config.HiddenWindow = true;
        } else if (arg == "--no-vsync") {
            config.Vsync = false;
        } else if (arg == "--verbose") {
            config.Verbose = true;
        } else if (rest) {
            // Passed on in order for the caller to interpret; without a rest list an unknown
            // argument is an error.
            rest->push_back(arg);
        } else {
            return fail("unknown argument " + arg);
        }
    }
    // Gives HandleCapture a frame to write; with an empty list it would match none and quit.
    if (!config.CapturePath.empty() && config.CaptureFrames.empty()) {
        config.CaptureFrames.push_back(1);
    }
    return config;
}

AppConfig OffscreenGlConfig(int width, int height) {
    AppConfig config;
    config.Width = width;
    config.Height = height;
    config.Resizable = false;
    config.HiddenWindow = true;
    // Gl rather than Auto, so a missing context is reported as an error instead of falling back to
    // a renderer that draws nothing.
    config.Backend = RenderBackend::Gl;
    config.Vsync = false;
    // Pictures must not depend on how fast the machine is: time advances 1/60 s a frame.
    config.FixedDeltaTime = 1.0 / 60.0;
    return config;
}

} // namespace Qiluan::Engine
