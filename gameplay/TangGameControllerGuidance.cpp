// Guidance of the game controller: the beacon over the next optimal step, the prompts that spell it out,
// the stuck-player nudges and the rewarded hints that pay for guidance outside the prologue.
#include "gameplay/TangGameController.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "gameplay/GameplayTexts.h"
#include "gameplay/GuidancePrompts.h"
#include "services/TapPlatformService.h"

#include <cmath>

namespace Qiluan::Gameplay {

namespace T = Texts;

// Where a rewarded video is asked for, followed by the chapter's id (what the ad network reports on).
constexpr std::string_view HintPlacementPrefix = "hint_";
constexpr std::string_view RankRetryPlacementPrefix = "rank_retry_";

NudgeContext TangGameController::CurrentNudgeContext() const {
    const Core::LevelDefinition* level = CurrentLevel();
    return {level != nullptr, level != nullptr && level->IsTutorial, _session.IsLevelCleared,
            _session.AdHintStepsRemaining};
}

void TangGameController::RefreshGuidanceBeacon(bool announce) {
    const Core::LevelDefinition* level = CurrentLevel();
    const Color gold = PaletteGold(level);
    const Color jade = PaletteJade(level);
    _guidanceState.RefreshWhenTableReady = false;
    _guidanceState.AnnounceWhenTableReady = false;
    if (level != nullptr && !_session.IsLevelCleared && _world &&
        (level->IsTutorial || _session.AdHintStepsRemaining > 0)) {
        // The exact table answers from every state a player can reach. While it is still being built the
        // beacon waits for it (the frame's share of waiting first): the bounded search would cost the
        // frame tens of milliseconds and, in the larger chapters, find nothing anyway. The search stands in
        // only where no table will come or for a state the table does not hold.
        _guidanceState.Tables.Find(_levelIndex);
        if (_guidanceState.Tables.IsBuilding(_levelIndex)) {
            _guidanceState.RefreshWhenTableReady = true;
            _guidanceState.AnnounceWhenTableReady = announce;
            _session.ActiveGuidedStep.reset();
            Vfx().SetGuidanceBeacon(false, glm::vec3(0.0f), false, 0, gold, jade);
            return;
        }
        const GuidedStepAnswer answer =
            _guidanceState.Tables.NextOptimalStep(_levelIndex, *level, _session.State);
        _guidanceState.LastSource = answer.Source;
        if (answer.Step) {
            const Core::SolverStep& step = *answer.Step;
            _session.ActiveGuidedStep = step;
            ShowGuidanceBeacon(step);
            _guidanceState.GuidedStepLogged = false;
            if (announce) {
                if (level->IsTutorial) {
                    ShowToast(FormatTutorialPrompt(*level, step));
                } else if (_session.AdHintStepsRemaining > 0) {
                    ShowToast(FormatAdHintPrompt(*level, step, _session.AdHintStepsRemaining));
                }
            }
            return;
        }
    }
    _session.ActiveGuidedStep.reset();
    Vfx().SetGuidanceBeacon(false, glm::vec3(0.0f), false, 0, gold, jade);
}

void TangGameController::LogGuidedStep(const Core::SolverStep& step) const {
    Engine::Engine* engine = GetEngine();
    Engine::Camera* cam = MainCamera();
    if (engine == nullptr || cam == nullptr) {
        return;
    }
    // Where the beacon stands on screen (pixels, y up, as input scripts count), for script authors.
    const glm::vec3 screen = cam->WorldToScreenPoint(_guidanceState.BeaconShownAt);
    const bool walk = step.Kind == Core::SolverActionKind::WalkToNode;
    engine->GetLog().Info(std::string("guided step: ") + (walk ? "walk to node " : "turn mechanism ") +
                          std::to_string(step.TargetId) + " at (" +
                          std::to_string(static_cast<int>(std::lround(screen.x))) + ", " +
                          std::to_string(static_cast<int>(std::lround(screen.y))) + ")");
}

glm::vec3 TangGameController::GuidanceBeaconSpot(const Core::SolverStep& step) const {
    if (step.Kind == Core::SolverActionKind::WalkToNode) {
        return GetNodeWorldCenter(step.TargetId);
    }
    const glm::vec3 handle = GetMechanismHandleWorldPos(step.TargetId);
    Engine::Camera* cam = MainCamera();
    if (cam == nullptr) {
        return handle;
    }
    // The handle's centre, or the nearest point of it a press reaches when a tile she could mean covers
    // the centre: the marker must stand where a tap works.
    for (float r : {0.0f, 0.25f, 0.45f, 0.65f}) {
        for (glm::vec3 o : {glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1),
                            glm::vec3(0, 0, -1), glm::vec3(0, 1, 0), glm::vec3(0, -1, 0)}) {
            const glm::vec3 spot = handle + o * r;
            const glm::vec3 screen = cam->WorldToScreenPoint(spot);
            if (PointerTargetAt({screen.x, screen.y}).MechanismId == step.TargetId) {
                return spot;
            }
            if (r == 0.0f) {
                break;
            }
        }
    }
    return handle;
}

void TangGameController::ShowGuidanceBeacon(const Core::SolverStep& step) {
    const Core::LevelDefinition* level = CurrentLevel();
    const bool mechanism = step.Kind == Core::SolverActionKind::OperateMechanism;
    _guidanceState.BeaconShownAt = GuidanceBeaconSpot(step);
    Vfx().SetGuidanceBeacon(true, _guidanceState.BeaconShownAt, mechanism, mechanism ? step.Delta : 1,
                            PaletteGold(level), PaletteJade(level));
    // A tap turns forward; turning back is a drag, so the beacon shows which way.
    const bool reverse = mechanism && step.Delta < 0;
    Engine::Camera* cam = MainCamera();
    if (reverse && cam != nullptr) {
        const glm::vec3 along = HandleDragDirection(step.Delta);
        Vfx().SetBeaconDragArrow(true, along, glm::cross(cam->GetTransform().Forward(), along),
                                 PaletteJade(level));
    } else {
        Vfx().SetBeaconDragArrow(false, glm::vec3(0.0f), glm::vec3(0.0f), PaletteJade(level));
    }
}

glm::vec3 TangGameController::HandleDragDirection(int delta) const {
    Engine::Camera* cam = MainCamera();
    if (cam == nullptr) {
        return glm::vec3(0.0f);
    }
    // The drag counts right and (weighted) up on screen as forward.
    const glm::vec2 screen =
        glm::normalize(glm::vec2(1.0f, DragGesture::VerticalWeight)) * static_cast<float>(delta < 0 ? -1 : 1);
    const Engine::Transform& t = cam->GetTransform();
    return glm::normalize(t.Right() * screen.x + t.Up() * screen.y);
}

void TangGameController::FollowGuidanceTarget() {
    if (!_session.ActiveGuidedStep || !_world) {
        return;
    }
    const glm::vec3 spot = GuidanceBeaconSpot(*_session.ActiveGuidedStep);
    if (glm::distance(spot, _guidanceState.BeaconShownAt) > 1e-4f) {
        ShowGuidanceBeacon(*_session.ActiveGuidedStep);
    } else if (!_guidanceState.GuidedStepLogged) {
        // Logged once the target is at rest, where a tap finds it.
        LogGuidedStep(*_session.ActiveGuidedStep);
        _guidanceState.GuidedStepLogged = true;
    }
}

int TangGameController::GetLiveRemainingOptimalSteps() {
    const Core::LevelDefinition* level = CurrentLevel();
    if (level == nullptr || _session.IsLevelCleared) {
        return 0;
    }
    // As for the beacon: while the table is still being built the count is not known yet (the hint modal
    // then promises the grant without it) rather than searched for in the frame.
    _guidanceState.Tables.Find(_levelIndex);
    if (_guidanceState.Tables.IsBuilding(_levelIndex)) {
        _guidanceState.LastSource = GuideSource::None;
        return -1;
    }
    const RemainingStepsAnswer answer =
        _guidanceState.Tables.RemainingOptimalSteps(_levelIndex, *level, _session.State);
    _guidanceState.LastSource = answer.Source;
    return answer.Steps;
}

void TangGameController::RecordValidProgress(bool spentLastHintStep) {
    if (auto nudge = NudgeAfterValidProgress(_session.Nudges, CurrentNudgeContext(), spentLastHintStep,
                                             _session.State.Packed, _session.MoveCount,
                                             _progress->GetOptimalSteps(_levelIndex), RealtimeNow())) {
        TriggerHintNudge(*nudge);
    }
}

void TangGameController::RecordBlockedAttempt() {
    if (auto nudge = NudgeAfterBlockedAttempt(_session.Nudges, CurrentNudgeContext(), RealtimeNow())) {
        TriggerHintNudge(*nudge);
    }
}

void TangGameController::TriggerHintNudge(const HintNudge& nudge) {
    const NudgeOutcome shown = ApplyHintNudge(_session.Nudges, _guidanceState.LastAutoAdModalRealtime,
                                              CurrentNudgeContext(), nudge, RealtimeNow());
    if (shown.BubbleShown) {
        _hud->ShowHintNudge(nudge.Bubble);
    }
    if (shown.ModalOpened) {
        _hud->OpenHintModal(nudge.ModalTitle, nudge.ModalLead);
    }
}

void TangGameController::ClearHintNudge() {
    ClearNudge(_session.Nudges);
    _hud->HideHintNudge();
}

bool TangGameController::GrantStillFits(const HintRequestTicket& ticket) const {
    const Core::LevelDefinition* level = CurrentLevel();
    return level != nullptr && !level->IsTutorial && !_session.IsLevelCleared &&
           ticket.ChapterIndex == _levelIndex && ticket.Attempt == _session.Attempt;
}

void TangGameController::RequestRewardedAdHint(HintResultFn onResult) {
    // The video's answer comes later (the preview overlay runs for seconds; R restarts meanwhile, the
    // chapter may even be left): it belongs to this attempt only.
    const HintRequestTicket ticket{_levelIndex, _session.Attempt};
    RewardedRequest request;
    request.PlacementPrefix = HintPlacementPrefix;
    request.NotAllowed = T::HintNotNeeded;
    request.Grant = [ticket](TangGameController& game, int steps) {
        if (!game.GrantStillFits(ticket)) {
            if (Engine::Engine* engine = game.GetEngine()) {
                engine->GetLog().Info("hint grant for chapter " + std::to_string(ticket.ChapterIndex) +
                                      " came after its attempt ended; dropped");
            }
            return false;
        }
        game._session.AdHintStepsRemaining += steps;
        return true;
    };
    RequestRewardedVideo(std::move(request), std::move(onResult));
}

void TangGameController::RequestRewardedAdRetryForRank(HintResultFn onResult) {
    const int chapter = _levelIndex;
    RewardedRequest request;
    request.PlacementPrefix = RankRetryPlacementPrefix;
    request.NotAllowed = T::RankRetryNotNeeded;
    request.AllowedOnceCleared = true;
    request.Grant = [chapter](TangGameController& game, int steps) {
        game.LoadLevelInternal(chapter, false, true);
        game._session.AdHintStepsRemaining = steps; // after the load, which starts at none
        return true;
    };
    request.GrantedToastFormat = T::RankRetryStartedFormat;
    RequestRewardedVideo(std::move(request), std::move(onResult));
}

void TangGameController::RequestRewardedVideo(RewardedRequest request, HintResultFn onResult) {
    const Core::LevelDefinition* level = CurrentLevel();
    Services::TapPlatformService* platform = _services.Platform;
    if (level == nullptr || level->IsTutorial || (_session.IsLevelCleared && !request.AllowedOnceCleared) ||
        platform == nullptr) {
        if (onResult) {
            onResult(false, std::string(request.NotAllowed));
        }
        return;
    }
    Engine::ComponentRef<TangGameController> self(this);
    const std::string placement = std::string(request.PlacementPrefix) + level->Id;
    platform->RequestRewardedHintAd(
        placement, [self, request = std::move(request),
                    onResult = std::move(onResult)](bool granted, int steps, const std::string& message) {
            TangGameController* game = self.Get();
            if (game == nullptr) {
                return;
            }
            if (granted && steps > 0) {
                if (!request.Grant(*game, steps)) {
                    if (onResult) {
                        onResult(false, std::string(request.NotAllowed));
                    }
                    return;
                }
                game->_progress->CountGrantedHint();
                game->ClearHintNudge();
                game->_audio->PlayOpticalAlign();
                game->ShowGameplayHud();
                game->RefreshGuidanceBeacon(true);
                if (!request.GrantedToastFormat.empty()) {
                    game->ShowToast(FormatPlaceholders(request.GrantedToastFormat, {std::to_string(steps)}));
                }
            } else {
                game->ShowToast(message);
            }
            if (onResult) {
                onResult(granted, message);
            }
        });
}

} // namespace Qiluan::Gameplay
