// The application: window and GL context (or none), the engine services, and the frame loop.
#pragma once

#include "engine/AppConfig.h"
#include "engine/Engine.h"
#include "engine/FrameParts.h"
#include "engine/Image.h"
#include "engine/QuitSignals.h"
#include "engine/RenderDevice.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Qiluan::Engine {

class InputScriptPlayer;
class Platform;
struct PlatformEvents;

class App {
public:
    // Never throws; check Ok()/Error(). With RenderBackend::Auto a failed GL set-up falls back to null.
    explicit App(AppConfig config);
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    bool Ok() const { return _error.empty(); }
    const std::string& Error() const { return _error; }

    Engine& GetEngine() { return *_engine; }
    const AppConfig& Config() const { return _config; }
    bool HasGpu() const;
    const Gl* GL() const; // null without a GPU
    RenderDevice& Device() { return *_device; }

    // Loops RunFrame until quit (window closed, Engine::RequestQuit, --frames, last capture, script quit,
    // SIGTERM or SIGINT). Returns the process exit code: 0, 1 when a capture failed, or FrameFailedExitCode
    // when a frame threw, which is logged and ends the loop like a quit (the caller's tear-down still saves).
    int Run();
    static constexpr int FrameFailedExitCode = 3;
    // One frame, always in this order: gather input, drain the main-thread queue, (nothing more while
    // paused) interface pointer handling, scene updates, tasks, late updates (and end-of-frame destruction),
    // interface layout and drawing, render (and capture), audio, present. False once the app wants to quit.
    bool RunFrame();

    // The frame's outside parts (see FrameParts.h); each must outlive the app's frames. Null empties a slot.
    void SetInterface(FrameInterface* interface) { _interface = interface; }
    void SetAudio(FrameAudio* audio) { _audio = audio; }
    // Where the insets come from when the platform itself reports none: Android's activity, measured in
    // Java and handed over through JNI (services/android). Empty: none.
    void SetSafeAreaSource(std::function<std::optional<SafeAreaInsets>()> source) {
        _safeAreaSource = std::move(source);
    }
    // The insets of the window now: --safe-area, else what the platform reports, else the source's.
    std::optional<SafeAreaInsets> SafeArea() const;
    // Applied with this frame's input, after the window's events and the script's (tests, tools).
    void QueueInput(const InputEvent& event) { _queuedInput.push_back(event); }
    // Called with true when the app goes to the background (or its window is minimised, or loses the focus
    // with PauseOnFocusLoss), false when it comes back; see Engine::SetPauseReason.
    AppLifecycle::ListenerId AddPauseListener(std::function<void(bool paused)> listener);
    void RemovePauseListener(AppLifecycle::ListenerId id);
    bool Paused() const;
    // What the OS's background and foreground events do, for tests and tools. While paused a frame only
    // gathers events, runs the script and drains the main-thread queue: no updates, tasks, drawing or
    // sound, and game and real time stand still.
    void EnterBackground();
    void EnterForeground();

    // A new GL context is current in place of a lost one (SDL_RENDER_DEVICE_RESET, which SDL sends on
    // Android after it had to make a new context on return from the background): the renderer is built
    // again on it, and every texture, mesh and shader is uploaded again from its CPU data when next drawn.
    // False (and rendering off, with a message) when the new context cannot carry the renderer.
    bool RestoreGpuContext();
    // Deletes the GL context and makes a new one, then restores as above: the loss a phone inflicts,
    // on demand (tests, and desktops that want to check the path).
    bool ReplaceGpuContext();

    // Renders the current scene now (no updates) and reads it back; nullopt without a GPU.
    std::optional<Image> RenderAndCapture();
    // The frame last drawn by RunFrame; nullopt without a GPU.
    std::optional<Image> CaptureLastFrame();

private:
    // The steps of RunFrame, in order.
    void GatherInput(double realDelta);
    void DrainMainThreadQueue();
    void HandleInterfacePointer();
    void UpdateScene();
    void RunTasks();
    void LateUpdateScene();
    void UpdateSafeArea();
    void LayoutAndDrawInterface();
    void RenderAndCaptureFrame();
    void PumpAudio();
    void Present();

    PlatformEvents PlatformEventHandlers();
    void PollEvents();
    void OnPauseChanged(bool paused);
    void WaitForFrameRate();
    void WaitWhilePaused();
    bool HandleCapture();

    QuitSignals _quitSignals; // first made, last gone: a kill at any point of the way is heard
    AppConfig _config;
    std::string _error;
    std::unique_ptr<Platform> _platform;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<RenderDevice> _device;
    std::unique_ptr<InputScriptPlayer> _script;
    FrameInterface* _interface = nullptr;
    FrameAudio* _audio = nullptr;
    std::function<std::optional<SafeAreaInsets>()> _safeAreaSource;
    std::vector<InputEvent> _queuedInput;
    bool _quit = false;
    bool _captureFailed = false;
    uint64_t _lastTicks = 0;
    uint64_t _frameStartTicks = 0;
    int64_t _runningFrame = 0; // the frame RunFrame is in (for the report of one that throws)
};

} // namespace Qiluan::Engine
