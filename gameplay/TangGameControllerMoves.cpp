// Move execution of the game controller: mechanism steps, walks, what an arrival shows, the Chinese
// messages of refused moves, and the feedback of every move. The rules themselves are the core's ApplyMove.
#include "gameplay/TangGameController.h"
#include "visuals/CoreToScene.h"

#include "engine/Engine.h"
#include "engine/MeshRenderer.h"
#include "engine/Primitives.h"
#include "gameplay/MechanismView.h"
#include "gameplay/NodeView.h"
#include "gameplay/ProtagonistController.h"

namespace Qiluan::Gameplay {

using Core::ArrivalKind;
using Core::MoveFailure;
using Core::PuzzleGraphEngine;

IInteractiveVfx& TangGameController::Vfx() const {
    if (_world) {
        return _world->Vfx();
    }
    return _standIns.Vfx;
}

void TangGameController::ShowToast(const std::string& message) {
    if (Engine::Engine* engine = GetEngine()) {
        engine->GetLog().Info("toast: " + message);
    }
    _hud->ShowToast(message);
}

void TangGameController::ShowGameplayHud() {
    if (const Core::LevelDefinition* level = CurrentLevel()) {
        _hud->ShowGameplayHud(*level, _session.State, _session.MoveCount);
    }
}

bool TangGameController::IsBusyAnimating() const {
    if (!_world) {
        return false;
    }
    if (ProtagonistController* hero = _world->Protagonist(); hero != nullptr && hero->IsWalking()) {
        return true;
    }
    return _world->IsAnyMechanismAnimating();
}

bool TangGameController::ExecuteMechanismStep(int mechId, int delta) {
    const Core::LevelDefinition* level = CurrentLevel();
    ProtagonistController* hero = Protagonist();
    if (!_session.IsPlaying || level == nullptr || (hero != nullptr && hero->IsWalking())) {
        return false;
    }
    const Core::MoveResult move = Core::ApplyMove(*level, _session.State, Core::Move::Operate(mechId, delta));
    const MoveFeedback feedback = FeedbackFor(*level, move);
    if (!move.Ok()) {
        PresentCues(*level, feedback.Move);
        RecordBlockedAttempt();
        return false;
    }
    _session.State = move.After;
    ++_session.MoveCount;
    AnimateChangedMechanisms(move.Changed, mechId, delta, 0);
    const bool spentLast = _session.SpendHintStep(level->IsTutorial);
    RecordValidProgress(spentLast);
    PresentCues(*level, feedback.Move);
    RefreshAllVisuals(true);
    ShowGameplayHud();
    RefreshGuidanceBeacon(true);
    SaveAttemptForResume();
    return true;
}

void TangGameController::ExecuteWalkToNode(int targetNodeId) {
    const Core::LevelDefinition* level = CurrentLevel();
    if (!_session.IsPlaying || level == nullptr || IsBusyAnimating() ||
        targetNodeId == _session.State.PlayerNodeId()) {
        return;
    }
    Core::MoveResult move = Core::ApplyMove(*level, _session.State, Core::Move::WalkTo(targetNodeId));
    if (!move.Ok()) {
        PresentCues(*level, FeedbackFor(*level, move).Move);
        RecordBlockedAttempt();
        return;
    }
    ++_session.MoveCount;
    ShowGameplayHud();
    ProtagonistController* hero = Protagonist();
    if (hero == nullptr) {
        OnArrivalAtNode(move);
        return;
    }
    // The puzzle state changes on arrival; nothing else can move it while the protagonist walks.
    std::vector<Core::GraphEdge> route = std::move(move.Route);
    hero->WalkPath(
        std::move(route), [this](int32_t id) { return FindNodeView(id); },
        [this](int /*edgeIndex*/) {
            _audio->PlayFootstep(_footstepCounter);
            ++_footstepCounter;
        },
        [this](glm::vec3 seam) {
            SpawnGoldenRipple(seam, {1.0f, 0.85f, 0.38f, 1.0f});
            Vfx().SpawnOpticalCrossingBurst(seam, PaletteGold(CurrentLevel()), PaletteJade(CurrentLevel()));
        },
        [this, move = std::move(move)] { OnArrivalAtNode(move); },
        [this](NodeView& tile) {
            Vfx().SpawnFootstepLotus(tile.GetWalkSurfaceWorldPos(), PaletteJade(CurrentLevel()),
                                     PaletteGold(CurrentLevel()));
        });
}

void TangGameController::OnArrivalAtNode(const Core::MoveResult& walk) {
    const Core::LevelDefinition* current = CurrentLevel();
    if (current == nullptr) {
        return;
    }
    const Core::LevelDefinition& level = *current;
    const MoveFeedback feedback = FeedbackFor(level, walk);
    const Core::ArrivalEvent& arrival = walk.Arrival;

    if (arrival.Kind == ArrivalKind::PortalWarp) {
        _session.State = walk.After;
        _session.SpendHintStep(level.IsTutorial);
        SaveAttemptForResume();
        PresentCues(level, feedback.Move);
        if (ProtagonistController* hero = Protagonist()) {
            hero->PlayPortalWarpEffect(FindNodeView(arrival.PartnerNodeId), [this] { FinishPortalWarp(); });
        } else {
            FinishPortalWarp();
        }
        return;
    }

    _session.State = walk.After;
    AnimateChangedMechanisms(walk.Changed, -1, 1, 1);
    PresentCues(level, feedback.Move);

    const bool spentLast = _session.SpendHintStep(level.IsTutorial);
    RefreshAllVisuals(arrival.Kind != ArrivalKind::Nothing);
    ShowGameplayHud();

    if (walk.Goal == Core::GoalOutcome::Reached) {
        _session.AdHintStepsRemaining = 0;
        _session.IsPlaying = false;
        _session.IsLevelCleared = true;
        ClearHintNudge();
        RefreshGuidanceBeacon(false);
        // The clear is on disk before the attempt's record goes: a kill in between leaves the chapter
        // cleared, never neither.
        if (!_progress->SaveLevelCompleted(level.Index, _session.MoveCount)) {
            ReportProgressNotSaved();
        }
        DropAttemptForResume();
        if (Engine::Engine* engine = GetEngine()) {
            engine->GetLog().Info("cleared: " + level.Id + " in " + std::to_string(_session.MoveCount) +
                                  " moves (optimum " +
                                  std::to_string(_progress->GetOptimalSteps(level.Index)) + ")");
        }
        PresentCues(level, feedback.Goal);
        _hud->ShowVictoryScreen(level, _session.MoveCount, _progress->GetOptimalSteps(level.Index));
        return;
    }
    PresentCues(level, feedback.Goal);
    if (walk.Goal == Core::GoalOutcome::StillLocked) {
        RecordBlockedAttempt();
    } else {
        RecordValidProgress(spentLast);
    }
    RefreshGuidanceBeacon(true);
    SaveAttemptForResume();
}

void TangGameController::PresentCues(const Core::LevelDefinition& level,
                                     const std::vector<FeedbackCue>& cues) {
    for (const FeedbackCue& cue : cues) {
        switch (cue.Kind) {
        case FeedbackCue::Kinds::Toast:
            ShowToast(cue.Toast);
            break;
        case FeedbackCue::Kinds::Sound:
            PlayCueSound(cue.Sound, cue.SoundValue);
            break;
        case FeedbackCue::Kinds::Effect:
            // Effects stand on a tile's view; a world without the tile (or none at all) shows nothing.
            if (FindNodeView(cue.NodeId) != nullptr) {
                ShowCueEffect(level, cue);
            }
            break;
        }
    }
}

void TangGameController::PlayCueSound(CueSound sound, int value) {
    switch (sound) {
    case CueSound::Blocked:
        _audio->PlayBlocked();
        break;
    case CueSound::MechanismMove:
        _audio->PlayMechanismMove(value);
        break;
    case CueSound::SealActivate:
        _audio->PlaySealActivate(false);
        break;
    case CueSound::AltarSealActivate:
        _audio->PlaySealActivate(true);
        break;
    case CueSound::PortalWarp:
        _audio->PlayPortalWarp();
        break;
    case CueSound::Victory:
        _audio->PlayVictory();
        break;
    }
}

void TangGameController::ShowCueEffect(const Core::LevelDefinition& level, const FeedbackCue& cue) {
    const Color gold = PaletteGold(&level);
    const Color jade = PaletteJade(&level);
    Color colour = gold;
    switch (cue.Colour) {
    case ColourRole::Gold:
        break;
    case ColourRole::Jade:
        colour = jade;
        break;
    case ColourRole::SealRipple:
        colour = {0.35f, 0.95f, 0.78f, 1.0f};
        break;
    case ColourRole::VictoryRipple:
        colour = {1.0f, 0.88f, 0.42f, 1.0f};
        break;
    }
    const glm::vec3 at = GetNodeWorldCenter(cue.NodeId);
    switch (cue.Effect) {
    case CueEffect::GoldenRipple:
        SpawnGoldenRipple(at, colour);
        break;
    case CueEffect::SealLightPillar:
        Vfx().SpawnSealLightPillar(at, colour, false);
        break;
    case CueEffect::AltarSealLightPillar:
        Vfx().SpawnSealLightPillar(at, colour, true);
        break;
    case CueEffect::OpticalAlignResonance:
        Vfx().SpawnOpticalAlignResonance(at, gold, jade);
        break;
    case CueEffect::VictoryLotusBloom:
        Vfx().SpawnVictoryLotusBloom(at, gold, jade);
        break;
    case CueEffect::PortalVortex:
        Vfx().SpawnPortalVortex(at, GetNodeWorldCenter(cue.ToNodeId), colour);
        break;
    }
}

void TangGameController::FinishPortalWarp() {
    RefreshAllVisuals(false);
    ShowGameplayHud();
    RefreshGuidanceBeacon(true);
}

void TangGameController::AnimateChangedMechanisms(const std::vector<Core::MechanismChange>& changed,
                                                  int movedId, int movedDelta, int otherDelta) {
    for (const Core::MechanismChange& change : changed) {
        if (MechanismView* view = FindMechanismView(change.MechanismId)) {
            view->SetTargetState(change.NewState, change.MechanismId == movedId ? movedDelta : otherDelta);
            Vfx().SpawnMechanismPulse(view->GetTransform().Position(), PaletteJade(CurrentLevel()),
                                      PaletteGold(CurrentLevel()));
        }
    }
}

void TangGameController::SpawnGoldenRipple(glm::vec3 worldPos, Color col) {
    // The ripple removes itself when its fade ends; without the fade it would stay forever, so it waits
    // until the effect pieces exist.
    Engine::GameObject* root = WorldRoot();
    if (root == nullptr || !_services.AttachRippleFadeOut) {
        return;
    }
    Engine::GameObject& ripple = GetScene().CreateObject("GoldenRipple", &root->GetTransform());
    ripple.GetTransform().SetPosition(worldPos + 0.04f * glm::vec3(0, 1, 0));
    ripple.GetTransform().SetLocalScale({0.25f, 0.015f, 0.25f});
    std::shared_ptr<Engine::Mesh> cylinder;
    if (Engine::Engine* engine = GetEngine()) {
        cylinder = engine->PrimitiveMesh(Engine::PrimitiveType::Cylinder);
    } else {
        cylinder = Engine::Mesh::Create(Engine::Primitives::Cylinder());
    }
    auto& renderer = ripple.AddComponent<Engine::MeshRenderer>(cylinder, _world->TetherMaterial());
    _services.AttachRippleFadeOut(ripple, renderer, col);
}

} // namespace Qiluan::Gameplay
