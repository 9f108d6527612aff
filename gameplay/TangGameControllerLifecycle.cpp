// Start-up, chapter loading, restarts, tear-down and the per-frame update of the game controller.
#include "gameplay/TangGameController.h"

#include "core/TangLevelCatalog.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "gameplay/GameplayTexts.h"
#include "gameplay/MechanismView.h"
#include "gameplay/NodeView.h"
#include "gameplay/ProtagonistController.h"
#include "gameplay/TangAudioBridge.h"
#include "visuals/TangAtmosphereRig.h"

#include <algorithm>
#include <bit>

namespace Qiluan::Gameplay {

TangGameController::TangGameController(TangGameHooks hooks) : _hooks(std::move(hooks)) {}

TangGameController::~TangGameController() = default;

// New hooks without audio of their own fall back to the bridge made in Awake, so swapping hooks
// does not silence the game.
void TangGameController::SetHooks(TangGameHooks hooks) {
    _hooks = std::move(hooks);
    if (_hooks.Audio == nullptr && _audioBridge) {
        _hooks.Audio = _audioBridge.get();
    }
}

void TangGameController::Awake() {
    Engine::Engine* engine = GetEngine();
    if (engine != nullptr) {
        engine->SetTargetFrameRate(60);
    }
    Levels = Core::TangLevelCatalog::CreateAllLevels();
    // Needs Levels to be filled, since it makes one entry per level.
    CacheOptimalSteps();

    Engine::Camera* cam = GetScene().MainCamera();
    if (cam == nullptr) {
        Engine::GameObject& camObject = GetScene().CreateObject("Main Camera");
        cam = &camObject.AddComponent<Engine::Camera>();
        GetScene().SetMainCamera(cam);
    }
    auto& rig = Owner().AddComponent<Visuals::TangAtmosphereRig>();
    rig.Initialize(cam);
    _atmosphere = &rig;

    if (_hooks.Mixer != nullptr) {
        auto& audio = Owner().AddComponent<Audio::TangAudioEngine>(*_hooks.Mixer, _hooks.MusicLoader);
        audio.Initialize();
        // The bridge is made even when the hooks bring their own audio, because AudioEngine()
        // reads the engine through it. The supplied audio stays in use.
        _audioBridge = std::make_unique<TangAudioBridge>(&audio);
        if (_hooks.Audio == nullptr) {
            _hooks.Audio = _audioBridge.get();
        }
    }

    if (_hooks.Platform != nullptr) {
        _hooks.Platform->Initialize();
    }
    if (engine != nullptr) {
        _totalAdHintsUsed = engine->GetSettings().GetInt("QLN_AdHintsUsed", 0);
    }
    // Comes after the audio block because the HUD is handed AudioEngine(), which is null until the
    // bridge exists and stays null without a mixer.
    if (_hooks.Hud != nullptr) {
        _hooks.Hud->Initialize(*this, AudioEngine());
    }

    // With both flags false the world of level 0 is built but _isPlaying stays false, so Update
    // takes no input behind the title screen until a level is started.
    LoadLevelInternal(0, false, false);
    if (_hooks.Audio != nullptr) {
        _hooks.Audio->PlayTitleMusic();
    }
    if (_hooks.Hud != nullptr) {
        _hooks.Hud->ShowTitleScreen();
    }
}

void TangGameController::OnDestroy() {
    ClearWorld();
}

void TangGameController::CacheOptimalSteps() {
    _optimalStepsCache.clear();
    for (size_t i = 0; i < Levels.size(); ++i) {
        _optimalStepsCache[static_cast<int>(i)] =
            i < VerifiedOptimalSteps.size() ? VerifiedOptimalSteps[i] : 25;
    }
}

// The verified table goes first, then the cache. An index found in neither, such as a negative
// one, gives 25.
int TangGameController::GetOptimalSteps(int levelIndex) const {
    if (levelIndex >= 0 && levelIndex < static_cast<int>(VerifiedOptimalSteps.size())) {
        return VerifiedOptimalSteps[static_cast<size_t>(levelIndex)];
    }
    auto it = _optimalStepsCache.find(levelIndex);
    return it != _optimalStepsCache.end() ? it->second : 25;
}

int TangGameController::CountBits(int mask) {
    // std::popcount takes only unsigned types, hence the cast. A mask of 11, binary 1011, gives 3.
    return std::popcount(static_cast<unsigned>(mask));
}

int TangGameController::ClampLevelIndex(int index) const {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With 5 levels, 7 becomes 4 and -2 becomes 0. With no levels the result is 0, which is not a
    // valid index, so callers check Levels first.
    return std::clamp(index, 0, std::max(0, static_cast<int>(Levels.size()) - 1));
}

float TangGameController::RealtimeNow() const {
    return static_cast<float>(GetScene().GetTime().RealTime);
}

// Opens the first level not saved as completed, or level 0 again when all of them are.
void TangGameController::StartGameFromTitle() {
    for (size_t i = 0; i < Levels.size(); ++i) {
        if (!IsLevelCompletedSaved(static_cast<int>(i))) {
            StartLevel(static_cast<int>(i), true);
            return;
        }
    }
    StartLevel(0, true);
}

void TangGameController::StartLevel(int index, bool showPoemIntro) {
    if (Levels.empty()) {
        return;
    }
    index = ClampLevelIndex(index);
    // Exactly one flag is set: play starts at once, or it waits for the intro to call
    // BeginPlayAfterIntro.
    LoadLevelInternal(index, showPoemIntro, !showPoemIntro);
    if (_hooks.Audio != nullptr) {
        _hooks.Audio->PlayChapterMusic(index);
    }
}

// Starts play without intro and, unlike StartLevel, leaves the music as it is.
void TangGameController::LoadLevelForPreview(int index) {
    if (Levels.empty()) {
        return;
    }
    LoadLevelInternal(ClampLevelIndex(index), false, true);
}

void TangGameController::LoadLevelInternal(int index, bool showPoemIntro, bool startPlayingImmediately) {
    // Checked before ClearWorld, so a bad index leaves the running level untouched.
    if (index < 0 || index >= static_cast<int>(Levels.size())) {
        return;
    }
    ClearWorld();
    // The reset count belongs to one chapter. Reloading the same index keeps it, which lets
    // ResetCurrentLevel count across its own reloads.
    if (index != _lastChapterIndexForResetTracking) {
        _chapterResetCount = 0;
        _lastChapterIndexForResetTracking = index;
    }
    // Points at an element inside Levels, so those elements must stay in place while a level is
    // loaded.
    _currentLevel = &Levels[static_cast<size_t>(index)];
    _currentLevel->RebuildIndices();
    _currentState = Core::PuzzleState::CreateInitial(*_currentLevel);

    _moveCount = 0;
    _adHintStepsRemaining = 0;
    _activeGuidedStep.reset();
    _activeHintNudgeBubble.clear();
    _consecutiveBlockedCount = 0;
    _isHintNudgeHighlighted = false;
    _lastValidMoveRealtime = RealtimeNow();
    _idleNudgeShownForCurrentMove = false;
    _overOptimalNudgeShown = false;
    _visitedStateCounts.clear();
    // The starting state counts as visited once.
    _visitedStateCounts[_currentState.Packed] = 1;
    _isLevelCleared = false;
    _isPlaying = startPlayingImmediately;
    _draggingMech.Reset();

    if (Visuals::TangAtmosphereRig* rig = _atmosphere.Get()) {
        rig->ApplyLevelAtmosphere(*_currentLevel);
    }
    // ClearWorld has emptied the view maps, so the geometry must be built before the visuals are
    // refreshed.
    BuildWorldGeometry(*_currentLevel);
    RefreshAllVisuals(false);

    if (showPoemIntro) {
        if (_hooks.Hud != nullptr) {
            _hooks.Hud->ShowChapterIntro(*_currentLevel, [this] { BeginPlayAfterIntro(); });
        }
        return;
    }
    if (startPlayingImmediately) {
        ShowGameplayHud();
        RefreshGuidanceBeacon(_currentLevel->IsTutorial);
    }
}

void TangGameController::BeginPlayAfterIntro() {
    _isPlaying = true;
    // The idle clock starts again here, so time spent reading the intro does not count towards the
    // idle nudge.
    _lastValidMoveRealtime = RealtimeNow();
    _idleNudgeShownForCurrentMove = false;
    ShowGameplayHud();
    RefreshGuidanceBeacon(true);
}

void TangGameController::ResetCurrentLevel() {
    if (_currentLevel == nullptr) {
        return;
    }
    const bool tutorial = _currentLevel->IsTutorial;
    if (!tutorial) {
        ++_chapterResetCount;
    }
    // Read before the reload, because LoadLevelInternal sets _moveCount to 0.
    const int movesBefore = _moveCount;
    LoadLevelInternal(_currentLevel->Index, false, true);
    ShowToast(std::string(Texts::ResetToast));
    // A first reset after 3 moves gives no nudge, after 4 it does; from the second reset of the
    // same chapter on, the nudge comes whatever the move count. It is triggered after the reload,
    // which clears the nudge state.
    if (!tutorial && (movesBefore > 3 || _chapterResetCount > 1)) {
        TriggerHintNudge(std::string(Texts::ResetNudgeBubble), true, std::string(Texts::ResetNudgeTitle),
                         std::string(Texts::ResetNudgeLead));
    }
}

void TangGameController::ClearWorld() {
    if (_vfx) {
        _vfx->DisposeAll();
        _vfx.reset();
    }
    _activeGuidedStep.reset();
    // The old world only goes at the end of the frame; a walk or warp still running there must not
    // finish into the next chapter's state.
    if (ProtagonistController* hero = _protagonist.Get()) {
        hero->StopAllTasks();
    }
    if (Engine::GameObject* root = WorldRoot()) {
        // Destruction is deferred, so the old world is switched off now to keep it from showing
        // beside the new one.
        root->SetActive(false);
        GetScene().Destroy(*root);
    }
    _worldRoot = {};
    // Meshes and materials are shared pointers: dropping the world's hold on them releases them as soon as
    // the last renderer of the (deferred) destroyed world lets go.
    _worldMeshes.clear();
    _archMaterial.reset();
    _tetherMaterial.reset();
    // The old objects may outlive this call, so the references are dropped here and later lookups
    // cannot reach views of the previous chapter.
    _nodeViews.clear();
    _mechViews.clear();
    _tethers.clear();
    _opticalMarkers.clear();
    _protagonist.Reset();
}

void TangGameController::Update(float /*deltaTime*/) {
    // Tethers and the beacon are updated before the play check, so they keep moving behind the
    // title, during the intro and after a level is cleared.
    UpdateTetherLines();
    if (_vfx) {
        ProtagonistController* hero = _protagonist.Get();
        _vfx->SetHeroMovingState(hero != nullptr && hero->IsWalking());
        _vfx->TickBeacon(static_cast<float>(GetScene().GetTime().GameTime));
    }
    if (!_isPlaying || _isLevelCleared || _currentLevel == nullptr) {
        return;
    }
    // The flag limits this to one nudge until it is reset, and none is given in tutorials or while
    // paid-out hint steps remain.
    if (!_currentLevel->IsTutorial && _adHintStepsRemaining <= 0 && !_idleNudgeShownForCurrentMove &&
        RealtimeNow() - _lastValidMoveRealtime >= IdleStuckThresholdSec) {
        _idleNudgeShownForCurrentMove = true;
        TriggerHintNudge(std::string(Texts::IdleNudgeBubble), false, {}, {});
    }
    Engine::Engine* engine = GetEngine();
    if (engine != nullptr) {
        const Engine::Input& input = engine->GetInput();
        if (input.GetKeyDown(Engine::Key::R)) {
            ResetCurrentLevel();
            // The reset has replaced the world, so pointer input waits for the next frame.
            return;
        }
        if (input.GetKeyDown(Engine::Key::M)) {
            if (_hooks.Audio != nullptr) {
                _hooks.Audio->ToggleMute();
            }
            if (_hooks.Hud != nullptr) {
                _hooks.Hud->RefreshMuteButton();
            }
        }
    }
    // No pointer input is read during a walk, so a new press cannot disturb it and a drag pauses
    // until it ends.
    ProtagonistController* hero = _protagonist.Get();
    if (hero == nullptr || !hero->IsWalking()) {
        HandlePointerInput();
    }
}

Audio::TangAudioEngine* TangGameController::AudioEngine() const {
    return _audioBridge ? _audioBridge->Get() : nullptr;
}

Engine::GameObject* TangGameController::WorldRoot() const {
    return GetScene().Get(_worldRoot);
}

// The camera of the atmosphere rig is preferred; the scene's main camera serves when the rig is
// gone or has none.
Engine::Camera* TangGameController::MainCamera() const {
    if (Visuals::TangAtmosphereRig* rig = _atmosphere.Get()) {
        if (Engine::Camera* cam = rig->MainCam()) {
            return cam;
        }
    }
    return GetScene().MainCamera();
}

} // namespace Qiluan::Gameplay
