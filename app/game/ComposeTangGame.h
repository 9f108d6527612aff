// Puts the game together in a scene: the camera, the atmosphere rig, the effects and (with a mixer) the
// synthesized audio engine, handed to the game controller as its services.
#pragma once

#include "audio/TangAudioEngine.h"
#include "engine/audio/AudioFile.h"
#include "gameplay/TangGameController.h"

#include <functional>

namespace Qiluan::Engine {
class AudioMixer;
class Scene;
} // namespace Qiluan::Engine

namespace Qiluan::Services {
class TapPlatformService;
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
};

// Attaches the controller to a new "TangGame" object of `scene`, which starts it: chapter 0 behind the
// title screen. The collaborators live on objects after it, so they update after the controller in a frame.
Gameplay::TangGameController& ComposeTangGame(Engine::Scene& scene, TangGameOptions options = {});

} // namespace Qiluan::Game
