// Everything the game controller works with but does not make: composed by game/ComposeTangGame (or a
// test) and handed to the controller before it starts. An empty slot means the game runs without that part,
// through its do-nothing stand-in.
#pragma once

#include "gameplay/GameCollaborators.h"
#include "gameplay/GameHud.h"
#include "gameplay/InteractiveVfx.h"

#include <functional>
#include <memory>

namespace Qiluan::Audio {
class TangAudioEngine;
}

namespace Qiluan::Engine {
class Camera;
class GameObject;
class Renderer;
class Transform;
} // namespace Qiluan::Engine

namespace Qiluan::Visuals {
class TangAtmosphereRig;
}

namespace Qiluan::Services {
class TapPlatformService;
}

namespace Qiluan::Gameplay {

class GameProgress;

struct TangGameServices {
    // The camera the player looks through, framed by the atmosphere rig; the scene's main camera when
    // there is no rig.
    Engine::Camera* Camera = nullptr;
    Visuals::TangAtmosphereRig* Atmosphere = nullptr;
    // The synthesized audio engine (already initialised); sound calls go to it unless Audio is set.
    Audio::TangAudioEngine* AudioEngine = nullptr;
    IGameAudio* Audio = nullptr;
    // Configuration, archive, boards and rewarded videos; initialised by the controller at start-up before
    // the interface and exposed as Platform(). Without it progress lives in the settings keys only
    // and no rewarded hint can be asked for.
    Services::TapPlatformService* Platform = nullptr;
    // Clears, best counts, the hint counter, archive, sync and boards over the same platform service; made
    // by the controller from the engine's settings when not given.
    std::shared_ptr<GameProgress> Progress;
    IGameHud* Hud = nullptr;
    // Makes the effect system of a freshly built world (parented to its root).
    std::function<std::unique_ptr<IInteractiveVfx>(Engine::Transform& worldRoot)> CreateVfx;
    // Gives a golden ripple its widening fade, which also removes the object at its end; without it no
    // ripple is made (it would never go away).
    std::function<void(Engine::GameObject& ripple, Engine::Renderer& renderer, Color col)>
        AttachRippleFadeOut;
};

} // namespace Qiluan::Gameplay
