#include "engine/App.h"

#include "engine/DataDir.h"
#include "engine/GlRenderDevice.h"
#include "engine/InputScript.h"
#include "engine/Platform.h"
#include "engine/QuitSignals.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace Qiluan::Engine {

namespace {

// Reads the steady clock because RunFrame and WaitForFrameRate subtract unsigned values, and a
// clock set backwards would wrap to a huge delta.
uint64_t NowMicros() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// What a player is told when there is no display for a window that must be seen.
constexpr const char* NeedsDesktopText =
    "The game's window needs a desktop session (X11 or Wayland). To run it without one, ask for offscreen "
    "work: SDL_VIDEODRIVER=offscreen qiluan --frames 600 (or --headless, --capture PNG, --script FILE).";

} // namespace

App::App(AppConfig config) : _config(std::move(config)) {
    EngineConfig ec;
    ec.DataDir = ResolveDataDir(_config.DataDir);
    ec.LogThreshold = _config.Verbose ? LogLevel::Info : LogLevel::Warning;
    for (const auto& r : _config.ResourceRoots) {
        ec.ResourceRoots.emplace_back(r);
    }
    if (!ec.ResourceRoots.empty()) {
        for (auto& r : Resources::DefaultRoots()) {
            ec.ResourceRoots.push_back(std::move(r));
        }
    }
    const std::string dataDirProblem = DataDirProblem(ec.DataDir);
    _engine = std::make_unique<Engine>(std::move(ec));
    _engine->AddPauseListener([this](bool paused) { OnPauseChanged(paused); });
    Log& log = _engine->GetLog();
    _engine->NoteDataDirProblem(dataDirProblem);
    if (!dataDirProblem.empty()) {
        log.Error("[Engine] data directory " + _engine->DataDir().string() + " " + dataDirProblem +
                  ": settings and progress will not be saved");
    }

    if (_config.Backend != RenderBackend::Null) {
        std::string error;
        _platform = CreatePlatform(_config, &error);
        if (_platform) {
            _platform->SetEvents(PlatformEventHandlers());
            GlDeviceOptions options;
            options.MsaaSamples = _config.MsaaSamples;
            options.IsEs = _platform->IsEs();
            _device = CreateGlRenderDevice(_platform->ProcLoader(), _platform->DrawableSize(), options, log,
                                           &error);
            if (!_device) {
                _platform.reset();
            }
        }
        if (!_device) {
            if (!_platform && _config.NeedsDisplay) {
                _error = "no display to show the window on (" + error + "). " + std::string(NeedsDesktopText);
                return;
            }
            if (_config.Backend == RenderBackend::Gl) {
                _error = error;
                return;
            }
            log.Warning("[Engine] " + error + "; running without rendering");
        }
    }
    if (!_device) {
        _device = CreateNullRenderDevice({_config.Width, _config.Height});
    }
    _engine->GetScene().SetScreenSize(_device->DrawableSize());

    if (!_config.ScriptPath.empty()) {
        std::string why;
        const auto text = ReadInputScriptFile(_config.ScriptPath, &why);
        if (!text) {
            _error = "cannot read input script " + _config.ScriptPath + ": " + why;
            return;
        }
        ParsedScript parsed = ParseInputScript(*text);
        if (!parsed.Errors.empty()) {
            // The first few wrong lines say what is wrong; a file that is no script at all would list
            // thousands.
            constexpr std::size_t ListedErrors = 10;
            _error = "input script " + _config.ScriptPath + " refused:";
            for (std::size_t i = 0; i < parsed.Errors.size() && i < ListedErrors; ++i) {
                _error += "\n  " + parsed.Errors[i];
            }
            if (parsed.Errors.size() > ListedErrors) {
                _error += "\n  ... and " + std::to_string(parsed.Errors.size() - ListedErrors) +
                          " more wrong lines";
            }
            return;
        }
        _script = std::make_unique<InputScriptPlayer>(std::move(parsed.Commands));
    }
    if (!_config.CapturePath.empty() && !_device->HasGpu()) {
        _error = "--capture needs a GL context (none could be made)";
        return;
    }
    if (!_config.CapturePath.empty() && _config.FixedDeltaTime <= 0.0) {
        _config.FixedDeltaTime = 1.0 / 60.0; // captured frames must not depend on machine speed
    }
    _lastTicks = NowMicros();
}

App::~App() {
    if (_engine && _engine->GetSettings().Dirty()) {
        _engine->GetSettings().Flush();
    }
    // Scene objects may hold GPU resources: drop the scene's contents, then the device, then the context.
    _engine.reset();
    _device.reset();
    _platform.reset();
}

bool App::HasGpu() const {
    return _device && _device->HasGpu();
}
const Gl* App::GL() const {
    return _device ? _device->GL() : nullptr;
}

AppLifecycle::ListenerId App::AddPauseListener(std::function<void(bool)> listener) {
    return _engine->AddPauseListener(std::move(listener));
}

void App::RemovePauseListener(AppLifecycle::ListenerId id) {
    _engine->RemovePauseListener(id);
}

bool App::Paused() const {
    return _engine->Paused();
}

void App::EnterBackground() {
    _engine->SetPauseReason(PauseReason::Background, true);
}

void App::EnterForeground() {
    _engine->SetPauseReason(PauseReason::Background, false);
}

// The app's own share of a pause, heard first (it is the first listener): the sound stops at once, and the
// first frame back does not count the time spent away.
void App::OnPauseChanged(bool paused) {
    if (_audio) {
        _audio->SetPaused(paused);
    }
    if (!paused) {
        _lastTicks = NowMicros();
    }
}

// What the host's events do to the app. The handlers outlive the platform (the app owns both).
PlatformEvents App::PlatformEventHandlers() {
    PlatformEvents events;
    events.Input = [this](const InputEvent& e) {
        _engine->GetInput().Apply(e);
    };
    // The window was closed, or the OS ends the app: the scene's tear-down saves what it must.
    events.Quit = [this] {
        _quit = true;
    };
    events.Pause = [this](PauseReason reason, bool active) {
        if (reason == PauseReason::FocusLost && active && !_config.PauseOnFocusLoss) {
            return;
        }
        _engine->SetPauseReason(reason, active);
    };
    events.Resized = [this] {
        _device->Resize(_platform->DrawableSize());
        _engine->GetScene().SetScreenSize(_device->DrawableSize());
    };
    events.ResourcesAdded = [this] {
        _engine->GetResources().NoteFilesAdded();
    };
    events.GpuContextReset = [this] {
        RestoreGpuContext();
    };
    return events;
}

void App::PollEvents() {
    if (_platform) {
        _platform->PollEvents();
    }
}

bool App::RunFrame() {
    if (!Ok()) {
        return false;
    }
    const uint64_t now = NowMicros();
    double realDelta = static_cast<double>(now - _lastTicks) * 1e-6;
    _lastTicks = now;
    _frameStartTicks = now;
    _runningFrame = _engine->GetTime().FrameCount + 1;
    if (_config.FixedDeltaTime > 0.0) {
        realDelta = _config.FixedDeltaTime;
    }

    if (_config.FailFrame > 0 && _engine->GetTime().FrameCount + 1 >= _config.FailFrame) {
        _config.FailFrame = 0;
        throw std::runtime_error("frame " + std::to_string(_engine->GetTime().FrameCount + 1) +
                                 " failed on purpose (--fail-frame)");
    }
    GatherInput(realDelta);
    DrainMainThreadQueue();
    if (_engine->Paused()) {
        // In the background nothing moves, draws or sounds (on a phone there is no surface to draw on).
        if (_engine->QuitRequested() || QuitSignalReceived() ||
            (_config.MaxFrames > 0 && _engine->GetTime().FrameCount >= _config.MaxFrames)) {
            _quit = true;
        }
        WaitWhilePaused();
        return !_quit;
    }
    HandleInterfacePointer();
    UpdateScene();
    RunTasks();
    LateUpdateScene();
    LayoutAndDrawInterface();
    RenderAndCaptureFrame();
    PumpAudio();
    Present();

    const Time& time = _engine->GetTime();
    // A SIGTERM or SIGINT ends the loop like a closed window: what the scene saves on the way out is saved.
    if (_engine->QuitRequested() || QuitSignalReceived() ||
        (_config.MaxFrames > 0 && time.FrameCount >= _config.MaxFrames)) {
        _quit = true;
    }
    WaitForFrameRate();
    return !_quit;
}

void App::GatherInput(double realDelta) {
    Time& time = _engine->GetTime();
    Input& input = _engine->GetInput();
    time.Advance(realDelta);
    input.BeginFrame();
    _engine->Overlay().Clear();
    PollEvents();
    // Input that arrives while paused is dropped: the scene never sees those frames, and a press kept
    // from them would be held on return.
    if (_script) {
        // The script's clock is the wall clock: a "wait" between "background" and "foreground" must end.
        for (const InputEvent& e : _script->Step(time.WallTime)) {
            if (!_engine->Paused()) {
                input.Apply(e);
            }
        }
        if (const std::optional<bool> background = _script->TakeBackgroundRequest()) {
            _engine->SetPauseReason(PauseReason::Background, *background);
        }
        if (_script->QuitRequested()) {
            _quit = true;
        }
    }
    for (const InputEvent& e : _queuedInput) {
        if (!_engine->Paused()) {
            input.Apply(e);
        }
    }
    _queuedInput.clear();
}

// Results posted from other threads (the ad bridge's callbacks, loaders) run here, once per frame, after
// input and before any component update sees the frame.
void App::DrainMainThreadQueue() {
    _engine->MainThread().Drain();
}

void App::HandleInterfacePointer() {
    if (_interface) {
        _interface->HandlePointer(_engine->GetInput());
    }
}

void App::UpdateScene() {
    _engine->GetScene().RunUpdate(_engine->GetTime().DeltaTime);
}

void App::RunTasks() {
    _engine->GetScene().RunTasks();
}

void App::LateUpdateScene() {
    Scene& scene = _engine->GetScene();
    scene.RunLateUpdate(_engine->GetTime().DeltaTime);
    scene.FlushDestroyed();
}

std::optional<SafeAreaInsets> App::SafeArea() const {
    if (_config.SafeArea) {
        return _config.SafeArea;
    }
    if (_platform) {
        if (auto reported = _platform->ReportedSafeArea()) {
            return reported;
        }
    }
    return _safeAreaSource ? _safeAreaSource() : std::nullopt;
}

void App::UpdateSafeArea() {
    const std::optional<SafeAreaInsets> now = SafeArea();
    if (now == _engine->SafeArea()) {
        return;
    }
    _engine->SetSafeArea(now);
    // Scripts and the browser test check by this line that the insets reached the game.
    _engine->GetLog().Info("[Engine] safe area: " + (now ? FormatSafeAreaInsets(*now) : std::string("none")) +
                           " (top,right,bottom,left px), frame " +
                           std::to_string(_engine->GetTime().FrameCount));
}

void App::LayoutAndDrawInterface() {
    UpdateSafeArea();
    if (_interface) {
        const glm::ivec2 size = _device->DrawableSize();
        _interface->LayoutAndDraw({static_cast<float>(size.x), static_cast<float>(size.y)},
                                  _engine->GetTime().RealDeltaTime, _engine->Overlay());
    }
}

void App::RenderAndCaptureFrame() {
    _device->RenderFrame(_engine->GetScene(), _engine->Overlay(), _engine->GetTime());
    HandleCapture();
}

void App::PumpAudio() {
    if (_audio) {
        _audio->Pump(_engine->GetTime().RealDeltaTime);
    }
}

void App::Present() {
    _device->Present();
    if (_platform) {
        _platform->SwapBuffers();
    }
}

bool App::HandleCapture() {
    if (_config.CapturePath.empty()) {
        return false;
    }
    const int64_t frame = _engine->GetTime().FrameCount;
    int last = 0;
    bool wanted = false;
    for (int f : _config.CaptureFrames) {
        last = std::max(last, f);
        wanted = wanted || f == frame;
    }
    if (wanted) {
        std::string path = _config.CapturePath;
        if (_config.CaptureFrames.size() > 1) {
            // Several frames: out.png -> out_0120.png, …
            const auto dot = path.rfind('.');
            char suffix[32];
            std::snprintf(suffix, sizeof(suffix), "_%04lld", static_cast<long long>(frame));
            path = dot == std::string::npos ? path + suffix : path.substr(0, dot) + suffix + path.substr(dot);
        }
        std::string error;
        const auto image = _device->ReadFrame();
        if (!image || !WritePng(path, *image, &error)) {
            _engine->GetLog().Error("[Engine] capture failed: " + (image ? error : std::string("no frame")));
            // A failure is remembered for Run's exit code but does not stop later captures.
            _captureFailed = true;
        } else {
            _engine->GetLog().Info("[Engine] captured " + path);
        }
    }
    if (frame >= last) {
        _quit = true;
    }
    return wanted;
}

void App::WaitForFrameRate() {
    // Capturing and fixed-step runs go as fast as they can; real play sleeps off the rest of the frame
    // (unless the host paces the frames itself).
    if (_config.FixedDeltaTime > 0.0 || !_platform || _platform->PacesFrames()) {
        return;
    }
    const int fps = _engine->TargetFrameRate();
    if (fps <= 0) {
        return;
    }
    const uint64_t budget = 1000000ull / static_cast<uint64_t>(fps);
    const uint64_t spent = NowMicros() - _frameStartTicks;
    if (spent + 500 < budget) {
        std::this_thread::sleep_for(std::chrono::microseconds(budget - spent - 500));
    }
}

void App::WaitWhilePaused() {
    // A backgrounded app should cost next to nothing: look at the events a few times a second. A browser
    // sends a hidden page no frames at all, and must never be kept waiting inside one.
    if (_config.FixedDeltaTime > 0.0 || !_platform || _platform->PacesFrames()) {
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

int App::Run() {
    if (!Ok()) {
        _engine ? _engine->GetLog().Error("[Engine] " + _error) : void();
        return 2;
    }
    // A frame that throws leaves the game in no state to go on, but what it holds is still worth keeping:
    // the loop ends as on a quit, and the scene's tear-down saves. (The browser's platform catches inside
    // its own loop: a page goes on with its next frame.)
    std::string failure;
    try {
        if (_platform) {
            _platform->RunLoop([this] { return RunFrame(); });
        } else {
            while (RunFrame()) {
            }
        }
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "an unknown exception";
    }
    if (!failure.empty()) {
        _engine->GetLog().Error("[Engine] frame " + std::to_string(_runningFrame) + " failed: " + failure +
                                "; the game quits, saving first");
        return FrameFailedExitCode;
    }
    return _captureFailed ? 1 : 0;
}

bool App::RestoreGpuContext() {
    // With a platform the device is a GL one (or the null one left by a failed restore: try again).
    if (!_platform || !_device) {
        return false;
    }
    Log& log = _engine->GetLog();
    const glm::ivec2 size = _device->DrawableSize();
    // The old device's objects died with their context; deleting their names now would hit the new one's.
    _device->AbandonGpuObjects();
    _device.reset();
    GlDeviceOptions options;
    options.MsaaSamples = _config.MsaaSamples;
    options.IsEs = _platform->IsEs();
    std::string error;
    _device = CreateGlRenderDevice(_platform->ProcLoader(), size, options, log, &error);
    if (!_device) {
        log.Error("[Engine] cannot rebuild the renderer on the new GL context (" + error +
                  "); running without rendering");
        _device = CreateNullRenderDevice(size);
        return false;
    }
    log.Info("[Engine] GL context replaced; GPU objects are uploaded again from their CPU data");
    return true;
}

bool App::ReplaceGpuContext() {
    if (!_platform || !_device || !_device->HasGpu()) {
        return false;
    }
    std::string error;
    if (!_platform->ReplaceContext(&error)) {
        _engine->GetLog().Error("[Engine] " + error + "; running without rendering");
        _device->AbandonGpuObjects();
        _device = CreateNullRenderDevice(_device->DrawableSize());
        return false;
    }
    return RestoreGpuContext();
}

// Draws with the overlay and time as the last frame left them; no hooks run, so the overlay is not
// rebuilt for this picture.
std::optional<Image> App::RenderAndCapture() {
    if (!HasGpu()) {
        return std::nullopt;
    }
    _device->RenderFrame(_engine->GetScene(), _engine->Overlay(), _engine->GetTime());
    return _device->ReadFrame();
}

std::optional<Image> App::CaptureLastFrame() {
    return HasGpu() ? _device->ReadFrame() : std::nullopt;
}

} // namespace Qiluan::Engine
