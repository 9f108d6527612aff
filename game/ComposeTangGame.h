// Puts the game together in a scene: the camera, the atmosphere rig, the effects, the progress part and
// (with a mixer) the synthesized audio engine, handed to the game controller as its services. The game,
// its tests, benchmarks and tools all compose it here.
#pragma once

#include "audio/TangAudioEngine.h"
#include "core/LevelDefinition.h"
#include "engine/audio/AudioFile.h"
#include "gameplay/TangGameController.h"

#include <functional>
#include <string>
#include <vector>

namespace Qiluan::Engine {
class AudioMixer;
class Scene;
} // namespace Qiluan::Engine

namespace Qiluan::Services {
class TapPlatformService;
}

namespace Qiluan::Visuals {
class TangInteractiveVfx;
}

namespace Qiluan::Game {

struct TangGameOptions {
    // Without a mixer the game is silent.
    Engine::AudioMixer* Mixer = nullptr;
    // Resolves music resources for the audio engine.
    Engine::AudioClipLoader MusicLoader;
    // Configuration, archive and rewarded videos; must outlive the scene's game. Without it progress lives
    // in the settings keys only.
    Services::TapPlatformService* Platform = nullptr;
    // The interface (built by the controller at start-up); must outlive the scene's game. Without it the
    // game shows nothing but the world.
    Gameplay::IGameHud* Hud = nullptr;
    // Hands over the start-up clips synthesized ahead (on another thread); empty: synthesized here.
    std::function<Audio::TangStartupClips()> StartupClips;
    // The chapters; empty: the six of the catalog.
    std::vector<Core::LevelDefinition> Levels;
    // The effects of play (the starlight trail, the beacon, bursts and ripples). Off for a still picture of
    // the world or a measurement of the world alone.
    bool PlayEffects = true;
    // Told of every effects object made (benchmarks drive it directly).
    std::function<void(Visuals::TangInteractiveVfx&)> EffectsCreated;
    // Adjusts the services last, before the controller starts (tests: recording sound and effects).
    std::function<void(Gameplay::TangGameServices&)> AdjustServices;
};

// Attaches the controller to a new "TangGame" object of `scene`, which starts it: chapter 0 behind the
// title screen. The collaborators live on objects after it, so they update after the controller in a frame.
// The progress part reads and writes the settings of the scene's engine.
Gameplay::TangGameController& ComposeTangGame(Engine::Scene& scene, TangGameOptions options = {});

} // namespace Qiluan::Game
