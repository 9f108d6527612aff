// The game's composition: which collaborators exist, in which order they are made, and where they live.
#include "game/ComposeTangGame.h"

#include "audio/TangAudioEngine.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "gameplay/GameProgress.h"
#include "gameplay/TangEffects.h"
#include "visuals/TangAtmosphereRig.h"

namespace Qiluan::Game {

Gameplay::TangGameController& ComposeTangGame(Engine::Scene& scene, TangGameOptions options) {
    Engine::GameObject& host = scene.CreateObject("TangGame");
    Engine::Camera* cam = scene.MainCamera();
    if (cam == nullptr) {
        Engine::GameObject& camObject = scene.CreateObject("Main Camera");
        cam = &camObject.AddComponent<Engine::Camera>();
        scene.SetMainCamera(cam);
    }
    Engine::GameObject& services = scene.CreateObject("TangServices");
    auto& rig = services.AddComponent<Visuals::TangAtmosphereRig>();
    rig.Initialize(cam);

    std::vector<Core::LevelDefinition> levels = Gameplay::ChaptersOrCatalog(std::move(options.Levels));
    Engine::Engine* engine = scene.GetEngine();
    Gameplay::TangGameServices game;
    game.Camera = cam;
    game.Atmosphere = &rig;
    game.Platform = options.Platform;
    game.Hud = options.Hud;
    game.Progress = std::make_shared<Gameplay::GameProgress>(
        engine != nullptr ? &engine->GetSettings() : nullptr, options.Platform, levels);
    if (options.PlayEffects) {
        Gameplay::UseTangEffects(game, std::move(options.EffectsCreated));
    }
    if (options.Mixer != nullptr) {
        auto& audio =
            services.AddComponent<Audio::TangAudioEngine>(*options.Mixer, std::move(options.MusicLoader));
        if (options.StartupClips) {
            audio.Initialize(options.StartupClips());
        } else {
            audio.Initialize();
        }
        game.AudioEngine = &audio;
    }
    if (options.AdjustServices) {
        options.AdjustServices(game);
    }
    return host.AddComponent<Gameplay::TangGameController>(std::move(game), std::move(levels));
}

} // namespace Qiluan::Game
