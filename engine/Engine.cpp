#include "engine/Engine.h"

#include "engine/MeshRenderer.h"

namespace Qiluan::Engine {

namespace {
std::filesystem::path SettingsPath(const EngineConfig& c) {
    // Without a data directory the result is empty, not the bare file name, which would point into
    // the current directory.
    return c.DataDir.empty() ? std::filesystem::path() : c.DataDir / c.SettingsFileName;
}
} // namespace

Engine::Engine(EngineConfig config)
    : _config(std::move(config)), _log(_config.LogThreshold),
      _resources(_config.ResourceRoots.empty() ? Resources::DefaultRoots() : _config.ResourceRoots, _log),
      _pictures(_resources, _log), _shaders(_resources, _log), _settings(SettingsPath(_config), _log),
      _scene(_time, this) {}

Engine::~Engine() = default;

std::shared_ptr<Mesh> Engine::PrimitiveMesh(PrimitiveType type) {
    // The enum value is the index into a four-slot array, so a new primitive type needs a larger
    // array.
    auto& slot = _primitives[static_cast<size_t>(type)];
    if (!slot) {
        slot = Mesh::Create(Primitives::Build(type));
    }
    return slot;
}

std::shared_ptr<Material> Engine::DefaultMaterial() {
    if (!_defaultMaterial) {
        // If the shader is not found the member stays null, so the next call tries again instead
        // of remembering the failure.
        if (auto shader = _shaders.Find(ShaderRegistry::DefaultDiffuse)) {
            _defaultMaterial = Material::Create(shader);
            _defaultMaterial->Name = "Default-Diffuse";
            _defaultMaterial->SetColor("_Color", Color(1.0f));
        }
    }
    return _defaultMaterial;
}

GameObject& Engine::CreatePrimitive(PrimitiveType type, std::string name, Transform* parent) {
    GameObject& obj = _scene.CreateObject(std::move(name), parent);
    // The material may be null here and is passed on as it is. The renderer's Awake has run by the
    // time this returns.
    obj.AddComponent<MeshRenderer>(PrimitiveMesh(type), DefaultMaterial());
    return obj;
}

void Engine::SetPauseReason(PauseReason reason, bool active) {
    const std::optional<bool> change = _lifecycle.SetReason(reason, active);
    if (!change) {
        return;
    }
    if (*change) {
        // A finger or key held when the app left is never released by the OS.
        _input.ReleaseAll();
        _time.Paused = true;
        _lifecycle.Notify(true);
        if (_settings.Dirty()) {
            _settings.Flush();
        }
    } else {
        _time.Paused = false;
        _lifecycle.Notify(false);
    }
}

void Engine::RunScenePhases() {
    // Read once, so updates and late updates of a frame get the same step.
    const float dt = _time.DeltaTime;
    _scene.RunUpdate(dt);
    _scene.RunTasks();
    _scene.RunLateUpdate(dt);
    // Runs last because objects and components destroyed in the earlier phases must stay in memory
    // until those phases have finished with them.
    _scene.FlushDestroyed();
}

} // namespace Qiluan::Engine
