// Puts the game together in a scene: the camera, the atmosphere rig and (with a mixer) the synthesized
// audio engine, handed to the game controller as its services.
#pragma once

#include "engine/audio/AudioFile.h"
#include "gameplay/TangGameController.h"

namespace Qiluan::Engine {
class AudioMixer;
class Scene;
} // namespace Qiluan::Engine

namespace Qiluan::Game {

struct TangGameOptions {
    // Without a mixer the game is silent.
    Engine::AudioMixer* Mixer = nullptr;
    // Resolves music resources for the audio engine.
    Engine::AudioClipLoader MusicLoader;
};

// Attaches the controller to a new "TangGame" object of `scene`, which starts it: chapter 0 behind the
// title screen. The collaborators live on objects after it, so they update after the controller in a frame.
Gameplay::TangGameController& ComposeTangGame(Engine::Scene& scene, TangGameOptions options = {});

} // namespace Qiluan::Game
