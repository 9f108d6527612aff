// The services the game receives: time, input, scene, resources, shaders, settings, logging and the overlay.
#pragma once

#include "engine/Input.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Overlay.h"
#include "engine/PictureLoader.h"
#include "engine/Primitives.h"
#include "engine/Resources.h"
#include "engine/SafeArea.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/ShaderRegistry.h"
#include "engine/Time.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Qiluan::Engine {

struct EngineConfig {
    std::filesystem::path DataDir;                    // empty: settings live in memory only
    std::vector<std::filesystem::path> ResourceRoots; // empty: Resources::DefaultRoots()
    LogLevel LogThreshold = LogLevel::Warning;
    std::string SettingsFileName = "settings.json";
};

// Built by the app (or directly by tests, with no window at all). Nothing here touches SDL or GL.
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    Log& GetLog() { return _log; }
    Time& GetTime() { return _time; }
    Input& GetInput() { return _input; }
    Scene& GetScene() { return _scene; }
    Resources& GetResources() { return _resources; }
    // Backdrops decoded off the game thread (see PictureLoader::SetWaitForDecodes for the game's clock).
    PictureLoader& Pictures() { return _pictures; }
    ShaderRegistry& Shaders() { return _shaders; }
    Settings& GetSettings() { return _settings; }
    OverlayBatch& Overlay() { return _overlay; }
    // Work posted from other threads, drained once per frame by the app loop. Shared so that a poster on
    // another thread can hold a weak_ptr and find the engine gone instead of touching a dead queue.
    MainThreadQueue& MainThread() { return *_mainThread; }
    std::shared_ptr<MainThreadQueue> MainThreadHandle() { return _mainThread; }
    const std::filesystem::path& DataDir() const { return _config.DataDir; }
    // Why the data directory could not hold files when the app started ("is not a directory", "cannot be
    // written: Read-only file system"); empty when it could. The game tells the player once.
    const std::string& DataDirProblemAtStart() const { return _dataDirProblem; }
    void NoteDataDirProblem(std::string problem) { _dataDirProblem = std::move(problem); }

    // The frame rate the app loop aims for (the game asks for 60); 0 or less: as fast as vsync allows.
    void SetTargetFrameRate(int fps) { _targetFps = fps; }
    int TargetFrameRate() const { return _targetFps; }
    // Foreground and background. The app sets the reasons from the OS's events; tests and scripts may too.
    // Pausing releases held input, freezes game and real time (Time::Paused), tells the listeners (the game
    // saves what it must: the OS may end a paused app without warning) and then flushes the settings.
    // Resuming thaws time and tells the listeners.
    AppLifecycle& Lifecycle() { return _lifecycle; }
    bool Paused() const { return _lifecycle.Paused(); }
    void SetPauseReason(PauseReason reason, bool active);
    AppLifecycle::ListenerId AddPauseListener(AppLifecycle::Listener listener) {
        return _lifecycle.AddListener(std::move(listener));
    }
    void RemovePauseListener(AppLifecycle::ListenerId id) { _lifecycle.RemoveListener(id); }

    // The insets of the window this frame (a cutout, the system bars), which the interface lays its screens
    // inside; nothing: the whole window is free. The app sets them each frame from the platform (or
    // --safe-area); tests may too.
    const std::optional<SafeAreaInsets>& SafeArea() const { return _safeArea; }
    void SetSafeArea(std::optional<SafeAreaInsets> insets) { _safeArea = insets; }

    // Asks the app loop to end after this frame.
    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }

    // Shared primitive meshes (made once) and a scene object drawing one with the default diffuse material
    // (no collider; add one if the object must be picked).
    std::shared_ptr<Mesh> PrimitiveMesh(PrimitiveType type);
    GameObject& CreatePrimitive(PrimitiveType type, std::string name, Transform* parent = nullptr);
    // A material on the default diffuse shader (white); null only if that shader file is missing too.
    std::shared_ptr<Material> DefaultMaterial();

    // Scene phases of one frame: updates -> tasks -> late updates -> end-of-frame destruction.
    void RunScenePhases();

private:
    EngineConfig _config;
    Log _log;
    Time _time;
    Input _input;
    Resources _resources;
    PictureLoader _pictures;
    ShaderRegistry _shaders;
    Settings _settings;
    OverlayBatch _overlay;
    AppLifecycle _lifecycle;
    std::string _dataDirProblem;
    std::shared_ptr<MainThreadQueue> _mainThread = std::make_shared<MainThreadQueue>();
    std::array<std::shared_ptr<Mesh>, 4> _primitives;
    std::shared_ptr<Material> _defaultMaterial;
    int _targetFps = 60;
    std::optional<SafeAreaInsets> _safeArea;
    bool _quitRequested = false;
    Scene _scene; // last: destroyed first, while the services its components use still exist
};

} // namespace Qiluan::Engine
