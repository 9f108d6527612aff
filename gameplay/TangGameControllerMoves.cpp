// Move execution of the game controller: mechanism steps, walks, what arriving on a tile does, the
// Chinese messages of refused moves, and the feedback of every move.
#include "gameplay/TangGameController.h"
#include "visuals/CoreToScene.h"

#include "core/TangPaletteUtil.h"
#include "engine/Engine.h"
#include "engine/MeshRenderer.h"
#include "engine/Primitives.h"
#include "gameplay/GameplayTexts.h"
#include "gameplay/MechanismView.h"
#include "gameplay/NodeView.h"
#include "gameplay/ProtagonistController.h"

namespace Qiluan::Gameplay {

using Core::NodeKind;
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

bool Contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

} // namespace

Color TangGameController::PaletteGold() const {
    const std::string hex = _currentLevel != nullptr ? _currentLevel->Palette.GoldTrimHex : std::string();
    return Visuals::ToColor(Core::TangPaletteUtil::ParseHex(hex, {0.96f, 0.82f, 0.44f, 1.0f}));
}

Color TangGameController::PaletteJade() const {
    const std::string hex = _currentLevel != nullptr ? _currentLevel->Palette.JadeAccentHex : std::string();
    return Visuals::ToColor(Core::TangPaletteUtil::ParseHex(hex, {0.36f, 0.94f, 0.78f, 1.0f}));
}

void TangGameController::ShowToast(const std::string& message) {
    if (Engine::Engine* engine = GetEngine()) {
        engine->GetLog().Info("toast: " + message);
    }
    if (_hooks.Hud != nullptr) {
        _hooks.Hud->ShowToast(message);
    }
}

void TangGameController::ShowGameplayHud() {
    if (_hooks.Hud != nullptr && _currentLevel != nullptr) {
        _hooks.Hud->ShowGameplayHud(*_currentLevel, _currentState, _moveCount);
    }
}

bool TangGameController::IsBusyAnimating() const {
    if (ProtagonistController* hero = _protagonist.Get(); hero != nullptr && hero->IsWalking()) {
        return true;
    }
    for (const auto& [id, ref] : _mechViews) {
        if (MechanismView* view = ref.Get(); view != nullptr && view->IsAnimating()) {
            return true;
        }
    }
    return false;
}

std::string TangGameController::LocalizeFailReason(std::string_view raw, const Core::MechanismDef* mech) {
    if (raw.empty()) {
        return std::string(Texts::MechanismBlocked);
    }
    const std::string name = mech != nullptr ? mech->Name : std::string();
    auto bracketed = [&](std::string_view ending) {
        return std::string(Texts::OpenBracket) + name + std::string(ending);
    };
    if (Contains(raw, "locked by seal")) {
        if (mech != nullptr && mech->RequiredAltarMask != 0) {
            return bracketed(Texts::LockedNeedsAltar);
        }
        if (mech != nullptr && mech->RequiredToggleMask != 0) {
            return bracketed(Texts::LockedYinMechanism);
        }
        return bracketed(Texts::LockedYangMechanism);
    }
    if (Contains(raw, "standing on it") || Contains(raw, "forbids riding")) {
        return bracketed(Texts::NoRiding);
    }
    if (Contains(raw, "interlock")) {
        return bracketed(Texts::Interlocked);
    }
    if (Contains(raw, "travel limit")) {
        return bracketed(Texts::TravelLimit);
    }
    if (Contains(raw, "tilt player")) {
        return std::string(Texts::WouldTilt);
    }
    return std::string(Texts::MechanismBlocked);
}

void TangGameController::SpendHintStep(bool& spentLast) {
    spentLast = false;
    if (_currentLevel != nullptr && !_currentLevel->IsTutorial && _adHintStepsRemaining > 0) {
        spentLast = _adHintStepsRemaining == 1;
        --_adHintStepsRemaining;
    }
}

bool TangGameController::TryPlayerOperateMechanism(int mechId, int delta) {
    ProtagonistController* hero = _protagonist.Get();
    if (!_isPlaying || _currentLevel == nullptr || (hero != nullptr && hero->IsWalking())) {
        return false;
    }
    const Core::LevelDefinition& level = *_currentLevel;
    Core::PuzzleState next;
    std::string reason;
    if (PuzzleGraphEngine::TryOperateMechanism(level, _currentState, mechId, delta, true, next, reason)) {
        const Core::PuzzleState old = _currentState;
        _currentState = next;
        ++_moveCount;
        AnimateChangedMechanisms(old, next, mechId, delta, 0);
        bool spentLast = false;
        SpendHintStep(spentLast);
        RecordValidProgress(spentLast);
        if (_hooks.Audio != nullptr) {
            _hooks.Audio->PlayMechanismMove(next.GetMechState(mechId));
        }
        RefreshAllVisuals(true);
        ShowGameplayHud();
        RefreshGuidanceBeacon(true);
        return true;
    }
    if (_hooks.Audio != nullptr) {
        _hooks.Audio->PlayBlocked();
    }
    ShowToast(LocalizeFailReason(reason, level.GetMechanism(mechId)));
    RecordBlockedAttempt();
    return false;
}

void TangGameController::TryPlayerWalkTo(int targetNodeId) {
    if (!_isPlaying || _currentLevel == nullptr || IsBusyAnimating() ||
        targetNodeId == _currentState.PlayerNodeId()) {
        return;
    }
    const Core::LevelDefinition& level = *_currentLevel;
    auto route =
        PuzzleGraphEngine::FindWalkPath(level, _currentState, _currentState.PlayerNodeId(), targetNodeId);
    if (!route || route->empty()) {
        if (_hooks.Audio != nullptr) {
            _hooks.Audio->PlayBlocked();
        }
        const bool sealedGoal =
            targetNodeId == level.GoalNodeId && !PuzzleGraphEngine::IsGoalUnlocked(level, _currentState);
        ShowToast(std::string(sealedGoal ? Texts::GoalSealedNoPath : Texts::NoPath));
        RecordBlockedAttempt();
        return;
    }
    ++_moveCount;
    ShowGameplayHud();
    ProtagonistController* hero = _protagonist.Get();
    if (hero == nullptr) {
        OnArrivalAtNode(targetNodeId);
        return;
    }
    hero->WalkPath(
        std::move(*route), [this](int32_t id) { return FindNodeView(id); },
        [this](int /*edgeIndex*/) {
            if (_hooks.Audio != nullptr) {
                _hooks.Audio->PlayFootstep(_footstepCounter);
            }
            ++_footstepCounter;
        },
        [this](glm::vec3 seam) {
            SpawnGoldenRipple(seam, {1.0f, 0.85f, 0.38f, 1.0f});
            if (_vfx) {
                _vfx->SpawnOpticalCrossingBurst(seam, PaletteGold(), PaletteJade());
            }
        },
        [this, targetNodeId] { OnArrivalAtNode(targetNodeId); },
        [this](NodeView& tile) {
            if (_vfx) {
                _vfx->SpawnFootstepLotus(tile.GetWalkSurfaceWorldPos(), PaletteJade(), PaletteGold());
            }
        });
}

void TangGameController::OnArrivalAtNode(int arrivedNodeId) {
    if (_currentLevel == nullptr) {
        return;
    }
    const Core::LevelDefinition& level = *_currentLevel;
    const Core::NodeDef* node = level.GetNode(arrivedNodeId);

    if (node != nullptr && node->Kind == NodeKind::Portal) {
        const Core::NodeDef* partner = level.GetNode(node->PortalPairNodeId);
        if (partner != nullptr &&
            PuzzleGraphEngine::GetWorldNormal(level, _currentState, *partner) == Core::Int3::Up) {
            if (_vfx) {
                _vfx->SpawnPortalVortex(GetNodeWorldCenter(node->Id), GetNodeWorldCenter(partner->Id),
                                        PaletteJade());
            }
            _currentState = _currentState.WithPlayer(partner->Id);
            bool spentLast = false;
            SpendHintStep(spentLast);
            if (_hooks.Audio != nullptr) {
                _hooks.Audio->PlayPortalWarp();
            }
            ShowToast(std::string(Texts::PortalWarp));
            if (ProtagonistController* hero = _protagonist.Get()) {
                hero->PlayPortalWarpEffect(FindNodeView(partner->Id), [this] { FinishPortalWarp(); });
            } else {
                FinishPortalWarp();
            }
            return;
        }
    }

    const Core::PuzzleState before = _currentState;
    bool triggered = false;
    std::string description;
    _currentState =
        PuzzleGraphEngine::ApplyArrivalTrigger(level, _currentState, arrivedNodeId, triggered, description);
    AnimateChangedMechanisms(before, _currentState, -1, 1, 1);

    const int total = CountBits(level.RequiredAltarSealMask);
    const int lit = CountBits(_currentState.AltarSealMask() & level.RequiredAltarSealMask);
    if (node != nullptr && triggered) {
        const glm::vec3 at = GetNodeWorldCenter(node->Id);
        SpawnGoldenRipple(at, {0.35f, 0.95f, 0.78f, 1.0f});
        switch (node->Kind) {
        case NodeKind::PulseSeal:
            if (_vfx) {
                _vfx->SpawnSealLightPillar(at, PaletteJade(), false);
            }
            if (_hooks.Audio != nullptr) {
                _hooks.Audio->PlaySealActivate(false);
            }
            ShowToast(std::string(Texts::PulseSealFired));
            break;
        case NodeKind::AltarSeal:
            if (_vfx) {
                _vfx->SpawnSealLightPillar(at, PaletteGold(), true);
            }
            if (_hooks.Audio != nullptr) {
                _hooks.Audio->PlaySealActivate(true);
            }
            if (lit < total) {
                ShowToast(FormatCount(Texts::AltarSealLitFormat, {lit, total}));
            } else {
                if (_vfx && FindNodeView(level.GoalNodeId) != nullptr) {
                    _vfx->SpawnOpticalAlignResonance(GetNodeWorldCenter(level.GoalNodeId), PaletteGold(),
                                                     PaletteJade());
                }
                ShowToast(std::string(Texts::AllAltarSealsLit));
            }
            break;
        case NodeKind::ToggleSeal: {
            const bool on = _currentState.GetToggle(node->SealIndex);
            if (_vfx) {
                _vfx->SpawnSealLightPillar(at, on ? PaletteGold() : PaletteJade(), false);
            }
            ShowToast(std::string(on ? Texts::ToggleYin : Texts::ToggleYang));
            if (_hooks.Audio != nullptr) {
                _hooks.Audio->PlaySealActivate(false);
            }
            break;
        }
        default:
            break;
        }
    }

    bool spentLast = false;
    SpendHintStep(spentLast);
    RefreshAllVisuals(triggered);
    ShowGameplayHud();

    if (arrivedNodeId == level.GoalNodeId) {
        if (PuzzleGraphEngine::IsGoalReached(level, _currentState)) {
            _adHintStepsRemaining = 0;
            _isPlaying = false;
            _isLevelCleared = true;
            ClearHintNudge();
            RefreshGuidanceBeacon(false);
            SaveLevelCompleted(level.Index, _moveCount);
            if (Engine::Engine* engine = GetEngine()) {
                engine->GetLog().Info("cleared: " + level.Id + " in " + std::to_string(_moveCount) +
                                      " moves (optimum " + std::to_string(GetOptimalSteps(level.Index)) +
                                      ")");
            }
            if (_hooks.Audio != nullptr) {
                _hooks.Audio->PlayVictory();
            }
            const glm::vec3 goal = GetNodeWorldCenter(level.GoalNodeId);
            SpawnGoldenRipple(goal, {1.0f, 0.88f, 0.42f, 1.0f});
            if (_vfx) {
                _vfx->SpawnVictoryLotusBloom(goal, PaletteGold(), PaletteJade());
            }
            if (_hooks.Hud != nullptr) {
                _hooks.Hud->ShowVictoryScreen(level, _moveCount, GetOptimalSteps(level.Index));
            }
            return;
        }
        if (_hooks.Audio != nullptr) {
            _hooks.Audio->PlayBlocked();
        }
        ShowToast(FormatCount(Texts::GoalStillLockedFormat, {total - lit}));
        RecordBlockedAttempt();
    } else {
        RecordValidProgress(spentLast);
    }
    RefreshGuidanceBeacon(true);
}

void TangGameController::FinishPortalWarp() {
    RefreshAllVisuals(false);
    ShowGameplayHud();
    RefreshGuidanceBeacon(true);
}

void TangGameController::AnimateChangedMechanisms(Core::PuzzleState before, Core::PuzzleState after,
                                                  int movedId, int movedDelta, int otherDelta) {
    for (const Core::MechanismDef& mech : _currentLevel->Mechanisms) {
        if (before.GetMechState(mech.Id) == after.GetMechState(mech.Id)) {
            continue;
        }
        if (MechanismView* view = FindMechanismView(mech.Id)) {
            view->SetTargetState(after.GetMechState(mech.Id), mech.Id == movedId ? movedDelta : otherDelta);
            if (_vfx) {
                _vfx->SpawnMechanismPulse(view->GetTransform().Position(), PaletteJade(), PaletteGold());
            }
        }
    }
}

void TangGameController::SpawnGoldenRipple(glm::vec3 worldPos, Color col) {
    // The ripple removes itself when its fade ends; without the fade it would stay forever, so it waits
    // until the effect pieces exist.
    Engine::GameObject* root = WorldRoot();
    if (root == nullptr || !_hooks.AttachRippleFadeOut) {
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
    auto& renderer = ripple.AddComponent<Engine::MeshRenderer>(cylinder, _tetherMaterial);
    _hooks.AttachRippleFadeOut(ripple, renderer, col);
}

} // namespace Qiluan::Gameplay
