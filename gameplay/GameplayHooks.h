// Optional collaborators of the game controller (sound, interface, effects, guidance, progress): each is
// reached through a small interface and every call is skipped while the collaborator does not exist.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleState.h"
#include "engine/Math.h"
#include "engine/audio/AudioFile.h"

#include <functional>
#include <memory>
#include <string>

namespace Qiluan::Audio {
class TangAudioEngine;
}

namespace Qiluan::Engine {
class AudioMixer;
class GameObject;
class Renderer;
class Transform;
} // namespace Qiluan::Engine

namespace Qiluan::Gameplay {

class TangGameController;
using Engine::Color;

// Music and sound effects.
class IGameAudio {
public:
    virtual ~IGameAudio() = default;
    virtual void PlayTitleMusic() = 0;
    virtual void PlayChapterMusic(int chapterIndex) = 0;
    virtual void PlayFootstep(int stepIndex) = 0;
    virtual void PlayMechanismMove(int mechState) = 0;
    virtual void PlayBlocked() = 0;
    virtual void PlayOpticalAlign() = 0;
    virtual void PlaySealActivate(bool isAltarSeal) = 0;
    virtual void PlayPortalWarp() = 0;
    virtual void PlayVictory() = 0;
    virtual void ToggleMute() = 0;
};

// The screens and messages of the interface.
class IGameHud {
public:
    virtual ~IGameHud() = default;
    // Builds the interface once at start-up; `audio` is null when the game runs without sound.
    virtual void Initialize(TangGameController& game, Audio::TangAudioEngine* audio) = 0;
    virtual void ShowTitleScreen() = 0;
    virtual void ShowChapterIntro(const Core::LevelDefinition& level, std::function<void()> onDone) = 0;
    virtual void ShowGameplayHud(const Core::LevelDefinition& level, Core::PuzzleState state,
                                 int moveCount) = 0;
    virtual void ShowToast(const std::string& message) = 0;
    virtual void ShowVictoryScreen(const Core::LevelDefinition& level, int moveCount, int optimalSteps) = 0;
    virtual void RefreshMuteButton() = 0;
    // Whether a screen point (pixels, origin bottom-left) lies over an interface element, so that a press
    // there is the interface's and not the world's.
    virtual bool IsScreenPointOverUi(glm::vec2 screenPx) const = 0;
};

// The platform facade (configuration, archive file, rewarded videos).
class IGamePlatform {
public:
    virtual ~IGamePlatform() = default;
    virtual void Initialize() = 0;
};

// The one-shot celebrations, the protagonist's trail and the guidance beacon of one chapter's world.
class IInteractiveVfx {
public:
    virtual ~IInteractiveVfx() = default;
    virtual void DisposeAll() = 0;
    virtual void AttachRibbonStarlightTrail(Engine::Transform& protagonist, Color gold, Color jade) = 0;
    virtual void SetHeroMovingState(bool isMoving) = 0;
    virtual void TickBeacon(float time) = 0;
    virtual void SetGuidanceBeacon(bool active, glm::vec3 worldPos, bool isMechanism, int deltaDir,
                                   Color gold, Color jade) = 0;
    virtual void SpawnFootstepLotus(glm::vec3 worldPos, Color jade, Color gold) = 0;
    virtual void SpawnOpticalCrossingBurst(glm::vec3 seamPos, Color gold, Color jade) = 0;
    virtual void SpawnOpticalAlignResonance(glm::vec3 seamPos, Color gold, Color jade) = 0;
    virtual void SpawnSealLightPillar(glm::vec3 worldPos, Color pillarCol, bool isAltarSeal) = 0;
    virtual void SpawnMechanismPulse(glm::vec3 pivotPos, Color jade, Color gold) = 0;
    virtual void SpawnPortalVortex(glm::vec3 entryPos, glm::vec3 exitPos, Color jade) = 0;
    virtual void SpawnVictoryLotusBloom(glm::vec3 altarPos, Color gold, Color jade) = 0;
};

// Hint guidance, stuck-player nudges and progress records, answered by the controller's later parts.
class IGameGuidance {
public:
    virtual ~IGameGuidance() = default;
    virtual void RefreshGuidanceBeacon(bool announce) = 0;
    virtual void RecordValidProgress(bool spentLastHintStep) = 0;
    virtual void RecordBlockedAttempt() = 0;
    virtual void TriggerHintNudge(const std::string& bubbleText, bool autoPopupModal,
                                  const std::string& modalTitle, const std::string& modalLead) = 0;
    virtual void ClearHintNudge() = 0;
    virtual void SaveLevelCompleted(int levelIndex, int steps) = 0;
    virtual bool IsLevelCompletedSaved(int levelIndex) const = 0;
};

// What the controller is given; every member may be empty.
struct TangGameHooks {
    // With a mixer the controller attaches the synthesized audio engine to its own object at start-up
    // (music resolved through MusicLoader); Audio, when set, receives the sound calls instead.
    Engine::AudioMixer* Mixer = nullptr;
    Engine::AudioClipLoader MusicLoader;
    IGameAudio* Audio = nullptr;
    IGameHud* Hud = nullptr;
    IGameGuidance* Guidance = nullptr;
    // Initialised at start-up before the interface; exposed to it as the controller's Platform().
    IGamePlatform* Platform = nullptr;
    // Makes the effect system of a freshly built world (parented to its root).
    std::function<std::unique_ptr<IInteractiveVfx>(Engine::Transform& worldRoot)> CreateVfx;
    // Gives a golden ripple its widening fade, which also removes the object at its end.
    std::function<void(Engine::GameObject& ripple, Engine::Renderer& renderer, Color col)>
        AttachRippleFadeOut;
};

} // namespace Qiluan::Gameplay
