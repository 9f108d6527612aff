// Start-up, chapter loading, restarts, tear-down and the per-frame update of the game controller.
#include "gameplay/TangGameController.h"

#include "core/TangLevelCatalog.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "gameplay/GameplayTexts.h"
#include "gameplay/ProtagonistController.h"
#include "gameplay/TangAudioBridge.h"
#include "services/TapPlatformService.h"
#include "visuals/TangAtmosphereRig.h"

#include <algorithm>

namespace Qiluan::Gameplay {

std::vector<Core::LevelDefinition> ChaptersOrCatalog(std::vector<Core::LevelDefinition> levels) {
    if (levels.empty()) {
        levels = Core::TangLevelCatalog::CreateAllLevels();
    }
    for (const Core::LevelDefinition& level : levels) {
        level.RebuildIndices();
    }
    return levels;
}

TangGameController::TangGameController(TangGameServices services, std::vector<Core::LevelDefinition> levels)
    : _services(std::move(services)), _levels(ChaptersOrCatalog(std::move(levels))) {
    if (_services.AudioEngine != nullptr) {
        _audioBridge = std::make_unique<TangAudioBridge>(*_services.AudioEngine);
    }
    _audio = _services.Audio != nullptr ? _services.Audio
             : _audioBridge             ? static_cast<IGameAudio*>(_audioBridge.get())
                                        : &_standIns.Audio;
    _hud = _services.Hud != nullptr ? _services.Hud : &_standIns.Hud;
    _atmosphere = _services.Atmosphere;
    _camera = _services.Camera;
}

TangGameController::~TangGameController() = default;

void TangGameController::Awake() {
    Engine::Engine* engine = GetEngine();
    if (engine != nullptr) {
        engine->SetTargetFrameRate(60);
    }
    if (_services.Platform != nullptr && engine != nullptr) {
        _services.Platform->Initialize(engine->GetResources(), engine->DataDir());
    }
    _progress = _services.Progress;
    if (!_progress) {
        _progress = std::make_shared<GameProgress>(engine != nullptr ? &engine->GetSettings() : nullptr,
                                                   _services.Platform, _levels);
    }
    // Before anything reads the keys: a clear only the archive holds counts from the first frame.
    _progress->AdoptArchive();
    _view = std::make_unique<TangGameView>(*this, *_progress);
    _hud->Initialize(*_view, AudioEngine());
    StartLifecycle();

    LoadLevelInternal(0, false, false);
    _audio->PlayTitleMusic();
    RefreshTitleStart();
    _hud->ShowTitleScreen();
}

void TangGameController::OnDestroy() {
    StopLifecycle(); // saves the attempt in play: this is the quit
    ClearWorld();
}

const Core::LevelDefinition* TangGameController::CurrentLevel() const {
    return _levelIndex >= 0 ? &_levels[static_cast<size_t>(_levelIndex)] : nullptr;
}

int TangGameController::ClampLevelIndex(int index) const {
    return std::clamp(index, 0, std::max(0, static_cast<int>(_levels.size()) - 1));
}

float TangGameController::RealtimeNow() const {
    return static_cast<float>(GetScene().GetTime().RealTime);
}

void TangGameController::StartGameFromTitle() {
    RefreshTitleStart();
    StartLevel(_titleStart.Chapter, true);
}

void TangGameController::StartLevel(int index, bool showPoemIntro) {
    if (_levels.empty()) {
        return;
    }
    index = ClampLevelIndex(index);
    // Starting the chapter the player left mid-attempt takes that attempt up again.
    _resumeOnLoad = _resume ? _resume->Find(_levels[static_cast<size_t>(index)]) : std::nullopt;
    LoadLevelInternal(index, showPoemIntro, !showPoemIntro);
    _audio->PlayChapterMusic(index);
}

void TangGameController::LoadLevelForPreview(int index) {
    if (_levels.empty()) {
        return;
    }
    LoadLevelInternal(ClampLevelIndex(index), false, true);
}

void TangGameController::LoadLevelInternal(int index, bool showPoemIntro, bool startPlayingImmediately) {
    if (index < 0 || index >= static_cast<int>(_levels.size())) {
        return;
    }
    ClearWorld();
    _hud->ClearToasts();
    if (index != _lastChapterIndexForResetTracking) {
        _chapterResetCount = 0;
        _lastChapterIndexForResetTracking = index;
    }
    _levelIndex = index;
    const Core::LevelDefinition& level = _levels[static_cast<size_t>(index)];
    _session = PlaySession::Begin(level, RealtimeNow(), startPlayingImmediately, ++_attemptsStarted);
    if (_resumeOnLoad) {
        ApplyResumedAttempt(*_resumeOnLoad);
        _resumeOnLoad.reset();
    }
    _drag.Cancel();
    // The exact guidance table is built off this thread while the world is being built; it is kept for the
    // next visit.
    _guidanceState.Tables.Prepare(index, level);

    if (Visuals::TangAtmosphereRig* rig = _atmosphere.Get()) {
        rig->ApplyLevelAtmosphere(level);
        rig->PrefetchBackdrop(index + 1 < static_cast<int>(_levels.size()) ? &_levels[index + 1] : nullptr);
    }
    BuildWorldGeometry(level);
    RefreshAllVisuals(false);

    if (showPoemIntro) {
        _hud->ShowChapterIntro(level, [this] { BeginPlayAfterIntro(); });
        return;
    }
    if (startPlayingImmediately) {
        ShowGameplayHud();
        RefreshGuidanceBeacon(level.IsTutorial);
        ShowResumedNoticeIfDue();
        ShowProgressNoticeIfDue();
    }
}

void TangGameController::BeginPlayAfterIntro() {
    _session.IsPlaying = true;
    NoteStartOfPlay(_session.Nudges, RealtimeNow());
    ShowGameplayHud();
    RefreshGuidanceBeacon(true);
    ShowResumedNoticeIfDue();
    ShowProgressNoticeIfDue();
}

void TangGameController::ResetCurrentLevel() {
    const Core::LevelDefinition* level = CurrentLevel();
    if (level == nullptr) {
        return;
    }
    if (!level->IsTutorial) {
        ++_chapterResetCount;
    }
    const int movesBefore = _session.MoveCount;
    DropAttemptForResume();
    LoadLevelInternal(_levelIndex, false, true);
    ShowToast(std::string(Texts::ResetToast));
    if (auto nudge = NudgeAfterReset(CurrentNudgeContext(), movesBefore, _chapterResetCount)) {
        TriggerHintNudge(*nudge);
    }
}

void TangGameController::ReturnToTitle() {
    SaveAttemptForResume();
    _session.IsPlaying = false;
    _drag.Cancel();
    _hud->HideHintNudge();
    _audio->PlayTitleMusic();
    RefreshTitleStart();
    _hud->ShowTitleScreen();
}

void TangGameController::ClearWorld() {
    _world.reset();
    _session.ActiveGuidedStep.reset();
}

void TangGameController::Update(float /*deltaTime*/) {
    // One wait budget per frame for a guidance table still being built.
    _guidanceState.Tables.BeginFrame();
    if (_guidanceState.RefreshWhenTableReady && _guidanceState.Tables.IsReady(_levelIndex)) {
        RefreshGuidanceBeacon(_guidanceState.AnnounceWhenTableReady);
    }
    if (_services.Platform != nullptr) {
        _services.Platform->Update();
    }
    UpdateTetherLines();
    if (_world) {
        ProtagonistController* hero = _world->Protagonist();
        _world->Vfx().SetHeroMovingState(hero != nullptr && hero->IsWalking());
        FollowGuidanceTarget();
        _world->Vfx().TickBeacon(static_cast<float>(GetScene().GetTime().GameTime));
    }
    const Core::LevelDefinition* level = CurrentLevel();
    if (!_session.IsPlaying || _session.IsLevelCleared || level == nullptr) {
        return;
    }
    if (_hud->IsPlayCovered()) {
        // Time spent reading a modal is no pause in play: the idle clock starts when it closes.
        _session.Nudges.LastValidMoveRealtime = RealtimeNow();
    } else if (auto nudge = IdleNudgeDue(_session.Nudges, CurrentNudgeContext(), RealtimeNow())) {
        TriggerHintNudge(*nudge);
    }
    Engine::Engine* engine = GetEngine();
    if (engine != nullptr) {
        const Engine::Input& input = engine->GetInput();
        if (input.GetKeyDown(Engine::Key::R)) {
            ResetCurrentLevel();
            return;
        }
        if (input.GetKeyDown(Engine::Key::M)) {
            _audio->ToggleMute();
            _hud->RefreshMuteButton();
        }
    }
    ProtagonistController* hero = Protagonist();
    if (hero == nullptr || !hero->IsWalking()) {
        HandlePointerInput();
    }
}

Audio::TangAudioEngine* TangGameController::AudioEngine() const {
    return _audioBridge ? _audioBridge->Get() : nullptr;
}

Visuals::TangAtmosphereRig* TangGameController::Atmosphere() const {
    return _atmosphere.Get();
}

Engine::Camera* TangGameController::MainCamera() const {
    if (Visuals::TangAtmosphereRig* rig = _atmosphere.Get()) {
        if (Engine::Camera* cam = rig->MainCam()) {
            return cam;
        }
    }
    if (Engine::Camera* cam = _camera.Get()) {
        return cam;
    }
    return GetScene().MainCamera();
}

} // namespace Qiluan::Gameplay
