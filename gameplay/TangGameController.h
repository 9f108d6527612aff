// The component that runs the game: chapter lifecycle, pointer input and moves, guidance and rewarded
// hints. It is the face of a few owned parts: the attempt in play (PlaySession), the built world
// (ChapterWorld), the handle drag (DragGesture) and the guidance state; what a move shows comes from
// FeedbackFor, progress is GameProgress, and the interface sees it only through IGameView. Its
// collaborators are handed in as TangGameServices. Implemented by concern in several
// TangGameController*.cpp files.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleMove.h"
#include "core/PuzzleSolver.h"
#include "core/PuzzleState.h"
#include "engine/Component.h"
#include "engine/Lifecycle.h"
#include "gameplay/AttemptResume.h"
#include "gameplay/ChapterWorld.h"
#include "gameplay/DragGesture.h"
#include "gameplay/GameProgress.h"
#include "gameplay/GameServices.h"
#include "gameplay/GameView.h"
#include "gameplay/Guidance.h"
#include "gameplay/MoveFeedback.h"
#include "gameplay/PlaySession.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Qiluan::Engine {
class Settings;
}

namespace Qiluan::Services {
class TapPlatformService;
}

namespace Qiluan::Gameplay {

class TangAudioBridge;

// The chapter list a controller plays: `levels`, or the six chapters of the catalog when it is empty, with
// their lookup indices built.
std::vector<Core::LevelDefinition> ChaptersOrCatalog(std::vector<Core::LevelDefinition> levels);

class TangGameController : public Engine::Component {
public:
    // How far a pick ray reaches (the nudges' timings are the rules' own, in HintNudges.h).
    static constexpr float PickRayLength = 200.0f;

    // `levels` is the chapter list, fixed from here on; empty: the six chapters of the catalog.
    explicit TangGameController(TangGameServices services = {},
                                std::vector<Core::LevelDefinition> levels = {});
    ~TangGameController() override;

    // ---- Public state ----
    const std::vector<Core::LevelDefinition>& Levels() const { return _levels; }
    const Core::LevelDefinition* CurrentLevel() const;
    int CurrentLevelIndex() const { return _levelIndex; }
    const PlaySession& Session() const { return _session; }
    Core::PuzzleState CurrentState() const { return _session.State; }
    int MoveCount() const { return _session.MoveCount; }
    bool IsPlaying() const { return _session.IsPlaying; }
    bool IsLevelCleared() const { return _session.IsLevelCleared; }
    int AdHintStepsRemaining() const { return _session.AdHintStepsRemaining; }
    const std::optional<Core::SolverStep>& ActiveGuidedStep() const { return _session.ActiveGuidedStep; }
    bool IsGuidanceActive() const { return _session.ActiveGuidedStep.has_value(); }
    int ConsecutiveBlockedCount() const { return _session.Nudges.ConsecutiveBlockedCount; }
    int ChapterResetCount() const { return _chapterResetCount; }
    bool IsHintNudgeHighlighted() const { return _session.Nudges.IsHintNudgeHighlighted; }
    // Empty while no bubble shows.
    const std::string& ActiveHintNudgeBubble() const { return _session.Nudges.ActiveHintNudgeBubble; }
    // Null when the game runs without platform services.
    Services::TapPlatformService* Platform() const { return _services.Platform; }

    // ---- Lifecycle ----
    void Awake() override;
    void Update(float deltaTime) override;
    void OnDestroy() override;

    // 启程: the chapter of a saved attempt that can be taken up, else the first uncleared one.
    void StartGameFromTitle();
    TitleStart TitleStartChoice() const { return _titleStart; }
    void StartLevel(int index, bool showPoemIntro);
    void LoadLevelForPreview(int index);
    void ResetCurrentLevel();
    // Back to the title screen from play: the attempt is saved for resuming and play stops.
    void ReturnToTitle();
    void BeginPlayAfterIntro();

    // ---- Guidance and rewarded hints (TangGameControllerGuidance.cpp) ----
    using HintResultFn = IGameView::HintResultFn;
    // The optimal number of moves left from the current state: 0 without a chapter or once it is cleared,
    // -1 when no solution is known (or not yet: the chapter's table is still being built).
    int GetLiveRemainingOptimalSteps();
    // Asks for a rewarded video; a grant adds hint steps to the attempt it was asked in. `onResult` (may be
    // empty) hears exactly one answer.
    void RequestRewardedAdHint(HintResultFn onResult);
    // After a clear: a video that restarts the chapter with the granted hint steps.
    void RequestRewardedAdRetryForRank(HintResultFn onResult);
    // The exact-distance tables behind guidance (tools and tests look at their state).
    ChapterDistanceTables& DistanceTables() { return _guidanceState.Tables; }
    // Where the last guided step or live count came from.
    GuideSource LastGuideSource() const { return _guidanceState.LastSource; }

    // ---- Progress: clears, best counts, the hint counter, the archive, sync and boards ----
    // The composition's, or (composed without one) the controller's own over the engine's settings; made
    // at start-up.
    GameProgress& Progress() const { return *_progress; }

    // ---- Moves: the path player input takes, open to tools and tests ----
    // One step of a mechanism; false (with the refusal's feedback) when the rules refuse it, or silently
    // while not playing or while she walks.
    bool ExecuteMechanismStep(int mechId, int delta);
    // Starts the walk to a tile (the move counts at once, the state changes on arrival).
    void ExecuteWalkToNode(int targetNodeId);
    bool IsBusyAnimating() const;
    // The resume record is written on a thread of its own after each move: returns once the file holds
    // the latest (done on going to the background and on quit; tests wait for it before a kill).
    void FlushSaves();

    // ---- World queries ----
    // The world of the current chapter; null between ClearWorld and the next load.
    const ChapterWorld* World() const { return _world ? &*_world : nullptr; }
    glm::vec3 GetNodeWorldCenter(int nodeId) const;
    glm::vec3 GetMechanismHandleWorldPos(int mechId) const;
    NodeView* FindNodeView(int nodeId) const;
    MechanismView* FindMechanismView(int mechId) const;
    ProtagonistController* Protagonist() const;
    Engine::GameObject* WorldRoot() const;
    Engine::Camera* MainCamera() const;
    Visuals::TangAtmosphereRig* Atmosphere() const;
    // The audio engine the game was composed with (null without sound).
    Audio::TangAudioEngine* AudioEngine() const;
    int LastOpticalEdgeCount() const { return _lastOpticalEdgeCount; }

    // Pieces of the frame, public so tools and benchmarks can drive them one by one.
    void BuildWorldGeometry(const Core::LevelDefinition& level);
    void RefreshAllVisuals(bool announceNewOptical);
    void UpdateTetherLines();
    void ClearWorld();
    void HandlePointerInput();
    bool IsPointerOverUi() const;
    // What a press at a screen point reaches: the mechanism it grabs (a handle, or a mechanism carrying a
    // tile she cannot walk to) or the tile it walks to; both -1 when it reaches nothing.
    struct PointerTarget {
        int MechanismId = -1;
        int NodeId = -1;
    };
    PointerTarget PointerTargetAt(glm::vec2 screen) const;
    // Where the beacon belongs for a step: the target tile's walk surface or the handle, as they are now.
    glm::vec3 GuidanceBeaconSpot(const Core::SolverStep& step) const;
    // The scene direction (in the screen plane, unit length) a handle drag turns the mechanism by `delta`.
    glm::vec3 HandleDragDirection(int delta) const;
    Engine::GameObject& CreateOpticalSeamSpark(glm::vec3 worldPos);
    void SpawnGoldenRipple(glm::vec3 worldPos, Color col);

private:
    // Lifecycle (TangGameControllerLifecycle.cpp)
    void LoadLevelInternal(int index, bool showPoemIntro, bool startPlayingImmediately);
    int ClampLevelIndex(int index) const;
    float RealtimeNow() const;

    // Input and moves (TangGameControllerInput.cpp, TangGameControllerMoves.cpp)
    void ReleaseDrag(glm::vec2 pointer);
    // `mechId` when it is a player's mechanism with a view that the rules let turn either way now, else -1.
    int MovableCarrier(const Core::LevelDefinition& level, int mechId) const;
    void OnArrivalAtNode(const Core::MoveResult& walk);
    void FinishPortalWarp();
    // Sends every changed mechanism to its new state with a pulse; `movedId` eases with `movedDelta`, the
    // others with `otherDelta`.
    void AnimateChangedMechanisms(const std::vector<Core::MechanismChange>& changed, int movedId,
                                  int movedDelta, int otherDelta);
    // The one place a move's cues reach the interface, the audio and the effects, in their order.
    void PresentCues(const Core::LevelDefinition& level, const std::vector<FeedbackCue>& cues);
    void PlayCueSound(CueSound sound, int value);
    void ShowCueEffect(const Core::LevelDefinition& level, const FeedbackCue& cue);
    void ShowToast(const std::string& message);
    void ShowGameplayHud();
    IInteractiveVfx& Vfx() const;

    // Guidance (TangGameControllerGuidance.cpp)
    void RefreshGuidanceBeacon(bool announce);
    void ShowGuidanceBeacon(const Core::SolverStep& step);
    void LogGuidedStep(const Core::SolverStep& step) const;
    // Keeps the shown beacon on its target while that is still easing into place.
    void FollowGuidanceTarget();
    void RecordValidProgress(bool spentLastHintStep);
    void RecordBlockedAttempt();
    void TriggerHintNudge(const HintNudge& nudge);
    void ClearHintNudge();
    NudgeContext CurrentNudgeContext() const;
    bool GrantStillFits(const HintRequestTicket& ticket) const;
    // What a rewarded video is asked for: where (the placement's prefix), the answer when it may not be
    // asked for, and what a grant of `steps` does (false: the attempt it was asked for has ended).
    struct RewardedRequest {
        std::string_view PlacementPrefix;
        std::string_view NotAllowed;
        bool AllowedOnceCleared = false;
        std::function<bool(TangGameController& game, int steps)> Grant;
        // Said after the grant has been put into play (empty: the beacon's prompt says it).
        std::string_view GrantedToastFormat;
    };
    void RequestRewardedVideo(RewardedRequest request, HintResultFn onResult);

    // The resume record (TangGameControllerResume.cpp): saved after every accepted move, on going to the
    // background and on quit; dropped by a clear or a restart; taken up when that chapter is started again.
    // The same listener gives a rewarded video's answer its grace on the way back from the background.
    void StartLifecycle();
    void StopLifecycle();
    void SaveAttemptForResume();
    // Progress that cannot be written (a clear that failed, or a data directory found unusable at start):
    // the log has said why; the player is told on screen once, when a chapter's play begins (the victory
    // panel, where a failed clear is found, shows no toasts).
    void ReportProgressNotSaved();
    // 启程's choice, from the saved attempt and the saved clears.
    void RefreshTitleStart();
    // "续接上回 · 第 N 步" once play of a taken-up attempt starts.
    void ShowResumedNoticeIfDue();
    void ShowProgressNoticeIfDue();
    void DropAttemptForResume();
    void ApplyResumedAttempt(const ResumeRecord& record);

    // Collaborators: what the game was composed with, or the do-nothing stand-ins.
    struct StandIns {
        SilentGameAudio Audio;
        NullGameHud Hud;
        NullInteractiveVfx Vfx;
    };
    TangGameServices _services;
    mutable StandIns _standIns;
    std::shared_ptr<GameProgress> _progress;
    // What the interface is handed (made with the progress part at start-up).
    std::unique_ptr<TangGameView> _view;
    std::unique_ptr<TangAudioBridge> _audioBridge;
    IGameAudio* _audio = nullptr;
    IGameHud* _hud = nullptr;
    Engine::ComponentRef<Visuals::TangAtmosphereRig> _atmosphere;
    Engine::ComponentRef<Engine::Camera> _camera;

    // Chapters and the parts of the game in play.
    const std::vector<Core::LevelDefinition> _levels;
    int _levelIndex = -1;
    PlaySession _session;
    std::optional<ChapterWorld> _world;
    DragGesture _drag;
    GuidanceState _guidanceState;

    // The attempt to resume (none without a data directory), and the one the next load takes up.
    std::optional<AttemptResume> _resume;
    std::optional<ResumeRecord> _resumeOnLoad;
    // What 启程 opens, settled whenever the title screen is shown.
    TitleStart _titleStart;
    // The move count of an attempt just taken up, told once play starts; 0: none.
    int _resumedToastMoves = 0;
    Engine::AppLifecycle::ListenerId _pauseListener = 0;

    // Bookkeeping across attempts.
    int _chapterResetCount = 0;
    uint64_t _attemptsStarted = 0;
    int _lastChapterIndexForResetTracking = -1;
    int _lastOpticalEdgeCount = 0;
    int _footstepCounter = 0;
    bool _progressNotSavedDue = false;
    bool _progressNotSavedShown = false; // the player is told once a session, not at every clear
};

} // namespace Qiluan::Gameplay
