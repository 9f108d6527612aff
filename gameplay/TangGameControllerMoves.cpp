// Move execution of the game controller: mechanism steps, walks, what an arrival shows, the Chinese
// messages of refused moves, and the feedback of every move. The rules themselves are the core's ApplyMove.
#include "gameplay/TangGameController.h"
#include "visuals/CoreToScene.h"

#include "engine/Engine.h"
#include "engine/MeshRenderer.h"
#include "engine/Primitives.h"
#include "gameplay/GameplayTexts.h"
#include "gameplay/MechanismView.h"
#include "gameplay/NodeView.h"
#include "gameplay/ProtagonistController.h"

namespace Qiluan::Gameplay {

using Core::ArrivalKind;
using Core::MoveFailure;
using Core::PuzzleGraphEngine;

namespace {

// Replaces "{0}", "{1}" … with the given numbers.
std::string FormatCount(std::string_view pattern, std::initializer_list<int> values) {
    std::string out(pattern);
    int index = 0;
    for (int v : values) {
        const std::string key = "{" + std::to_string(index++) + "}";
        for (size_t pos = out.find(key); pos != std::string::npos; pos = out.find(key, pos)) {
            out.replace(pos, key.size(), std::to_string(v));
        }
    }
    return out;
}

} // namespace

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

std::string TangGameController::LocalizeFailReason(MoveFailure failure, const Core::MechanismDef* mech) {
    const std::string name = mech != nullptr ? mech->Name : std::string();
    auto bracketed = [&](std::string_view ending) {
        return std::string(Texts::OpenBracket) + name + std::string(ending);
    };
    switch (failure) {
    case MoveFailure::Locked:
        if (mech != nullptr && mech->RequiredAltarMask != 0) {
            return bracketed(Texts::LockedNeedsAltar);
        }
        if (mech != nullptr && mech->RequiredToggleMask != 0) {
            return bracketed(Texts::LockedYinMechanism);
        }
        return bracketed(Texts::LockedYangMechanism);
    case MoveFailure::StandingOn:
    case MoveFailure::CoupledRide:
        return bracketed(Texts::NoRiding);
    case MoveFailure::Interlock:
        return bracketed(Texts::Interlocked);
    case MoveFailure::TravelLimit:
    case MoveFailure::CoupledLimit:
        return bracketed(Texts::TravelLimit);
    case MoveFailure::Tilt:
        return std::string(Texts::WouldTilt);
    case MoveFailure::NoRoute:
        return std::string(Texts::NoPath);
    case MoveFailure::NoRouteToSealedGoal:
        return std::string(Texts::GoalSealedNoPath);
    case MoveFailure::None:
    case MoveFailure::UnknownMechanism:
    case MoveFailure::SealDriven:
    case MoveFailure::Collision:
    case MoveFailure::AlreadyThere:
        break;
    }
    return std::string(Texts::MechanismBlocked);
}

bool TangGameController::TryPlayerOperateMechanism(int mechId, int delta) {
    const Core::LevelDefinition* level = CurrentLevel();
    ProtagonistController* hero = Protagonist();
    if (!_session.IsPlaying || level == nullptr || (hero != nullptr && hero->IsWalking())) {
        return false;
    }
    const Core::MoveResult move = Core::ApplyMove(*level, _session.State, Core::Move::Operate(mechId, delta));
    if (!move.Ok()) {
        _audio->PlayBlocked();
        ShowToast(LocalizeFailReason(move.Failure, level->GetMechanism(mechId)));
        RecordBlockedAttempt();
        return false;
    }
    _session.State = move.After;
    ++_session.MoveCount;
    AnimateChangedMechanisms(move.Changed, mechId, delta, 0);
    const bool spentLast = _session.SpendHintStep(level->IsTutorial);
    RecordValidProgress(spentLast);
    _audio->PlayMechanismMove(move.After.GetMechState(mechId));
    RefreshAllVisuals(true);
    ShowGameplayHud();
    RefreshGuidanceBeacon(true);
    SaveAttemptForResume();
    return true;
}

void TangGameController::TryPlayerWalkTo(int targetNodeId) {
    const Core::LevelDefinition* level = CurrentLevel();
    if (!_session.IsPlaying || level == nullptr || IsBusyAnimating() ||
        targetNodeId == _session.State.PlayerNodeId()) {
        return;
    }
    Core::MoveResult move = Core::ApplyMove(*level, _session.State, Core::Move::WalkTo(targetNodeId));
    if (!move.Ok()) {
        _audio->PlayBlocked();
        ShowToast(LocalizeFailReason(move.Failure, nullptr));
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
    const Color gold = PaletteGold(current);
    const Color jade = PaletteJade(current);
    const Core::ArrivalEvent& arrival = walk.Arrival;

    if (arrival.Kind == ArrivalKind::PortalWarp) {
        Vfx().SpawnPortalVortex(GetNodeWorldCenter(arrival.NodeId), GetNodeWorldCenter(arrival.PartnerNodeId),
                                jade);
        _session.State = walk.After;
        _session.SpendHintStep(level.IsTutorial);
        SaveAttemptForResume();
        _audio->PlayPortalWarp();
        ShowToast(std::string(Texts::PortalWarp));
        if (ProtagonistController* hero = Protagonist()) {
            hero->PlayPortalWarpEffect(FindNodeView(arrival.PartnerNodeId), [this] { FinishPortalWarp(); });
        } else {
            FinishPortalWarp();
        }
        return;
    }

    _session.State = walk.After;
    AnimateChangedMechanisms(walk.Changed, -1, 1, 1);

    const int total = CountBits(level.RequiredAltarSealMask);
    const int lit = CountBits(_session.State.AltarSealMask() & level.RequiredAltarSealMask);
    const bool triggered = arrival.Kind != ArrivalKind::Nothing;
    if (triggered) {
        const glm::vec3 at = GetNodeWorldCenter(arrival.NodeId);
        SpawnGoldenRipple(at, {0.35f, 0.95f, 0.78f, 1.0f});
        switch (arrival.Kind) {
        case ArrivalKind::PulseDriven:
            Vfx().SpawnSealLightPillar(at, jade, false);
            _audio->PlaySealActivate(false);
            ShowToast(std::string(Texts::PulseSealFired));
            break;
        case ArrivalKind::AltarSealLit:
            Vfx().SpawnSealLightPillar(at, gold, true);
            _audio->PlaySealActivate(true);
            if (lit < total) {
                ShowToast(FormatCount(Texts::AltarSealLitFormat, {lit, total}));
            } else {
                if (FindNodeView(level.GoalNodeId) != nullptr) {
                    Vfx().SpawnOpticalAlignResonance(GetNodeWorldCenter(level.GoalNodeId), gold, jade);
                }
                ShowToast(std::string(Texts::AllAltarSealsLit));
            }
            break;
        case ArrivalKind::ToggleSwitched:
            Vfx().SpawnSealLightPillar(at, arrival.ToggleOn ? gold : jade, false);
            ShowToast(std::string(arrival.ToggleOn ? Texts::ToggleYin : Texts::ToggleYang));
            _audio->PlaySealActivate(false);
            break;
        case ArrivalKind::Nothing:
        case ArrivalKind::PortalWarp:
            break;
        }
    }

    const bool spentLast = _session.SpendHintStep(level.IsTutorial);
    RefreshAllVisuals(triggered);
    ShowGameplayHud();

    if (walk.Goal == Core::GoalOutcome::Reached) {
        _session.AdHintStepsRemaining = 0;
        _session.IsPlaying = false;
        _session.IsLevelCleared = true;
        ClearHintNudge();
        RefreshGuidanceBeacon(false);
        // The clear is on disk before the attempt's record goes: a kill in between leaves the chapter
        // cleared, never neither.
        SaveLevelCompleted(level.Index, _session.MoveCount);
        DropAttemptForResume();
        if (Engine::Engine* engine = GetEngine()) {
            engine->GetLog().Info("cleared: " + level.Id + " in " + std::to_string(_session.MoveCount) +
                                  " moves (optimum " + std::to_string(GetOptimalSteps(level.Index)) + ")");
        }
        _audio->PlayVictory();
        const glm::vec3 goal = GetNodeWorldCenter(level.GoalNodeId);
        SpawnGoldenRipple(goal, {1.0f, 0.88f, 0.42f, 1.0f});
        Vfx().SpawnVictoryLotusBloom(goal, gold, jade);
        _hud->ShowVictoryScreen(level, _session.MoveCount, GetOptimalSteps(level.Index));
        return;
    }
    if (walk.Goal == Core::GoalOutcome::StillLocked) {
        _audio->PlayBlocked();
        ShowToast(FormatCount(Texts::GoalStillLockedFormat, {total - lit}));
        RecordBlockedAttempt();
    } else {
        RecordValidProgress(spentLast);
    }
    RefreshGuidanceBeacon(true);
    SaveAttemptForResume();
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
