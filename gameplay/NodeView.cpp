/*
 * Shows a tile's state through two separate paths. RefreshStateVisuals translates the puzzle state
 * into glows and remembers whether the goal is unlocked; Update advances the step bounce and the
 * crown frame by frame, using that remembered flag. Bounce offsets are added to the position
 * recorded by Init, so the tile must already be in place when Init is called.
 */
#include "gameplay/NodeView.h"

#include "core/PuzzleGraphEngine.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Qiluan::Gameplay {

using Core::NodeKind;

void ApplyEmission(Engine::Renderer& renderer, Engine::PropertyBlock& block, const EmissionGlow& glow) {
    block.SetColor("_EmissionColor", glow.EmissionColor);
    block.SetFloat("_EmissionStrength", glow.EmissionStrength);
    block.SetFloat("_PulseSpeed", glow.PulseSpeed);
    renderer.SetPropertyBlock(block);
}

void NodeView::Init(const Core::NodeDef& def) {
    Def = def;
    NodeId = def.Id;
    _baseLocalPos = GetTransform().LocalPosition();
    _sealMpb = {};
    _lotusMpb = {};
}

// Since the tile's live transform is used, the point also follows the dip of a running bounce.
glm::vec3 NodeView::GetWalkSurfaceWorldPos() const {
    const float lift = Def.Kind == NodeKind::Stair ? 0.05f : 0.5f;
    return GetTransform().TransformPoint(glm::vec3(0.0f, lift, 0.0f));
}

std::optional<EmissionGlow> NodeView::SealGlow(const Core::NodeDef& def, Core::PuzzleState state) {
    switch (def.Kind) {
    case NodeKind::PulseSeal:
        return EmissionGlow{{0.30f, 0.92f, 0.86f, 1.0f}, 0.85f, 3.8f};
    case NodeKind::AltarSeal:
        if (state.HasAltarSeal(def.SealIndex)) {
            return EmissionGlow{{1.00f, 0.84f, 0.34f, 1.0f}, 1.35f, 2.5f};
        }
        return EmissionGlow{{0.45f, 0.25f, 0.18f, 1.0f}, 0.22f, 1.0f};
    case NodeKind::ToggleSeal:
        if (state.GetToggle(def.SealIndex)) {
            return EmissionGlow{{1.00f, 0.62f, 0.20f, 1.0f}, 1.10f, 3.0f};
        }
        return EmissionGlow{{0.22f, 0.88f, 0.72f, 1.0f}, 0.75f, 3.0f};
    default:
        return std::nullopt;
    }
}

EmissionGlow NodeView::LotusGlow(bool unlocked) {
    if (unlocked) {
        return {{1.00f, 0.85f, 0.36f, 1.0f}, 1.15f, 2.8f};
    }
    return {{0.45f, 0.16f, 0.20f, 1.0f}, 0.25f, 0.8f};
}

void NodeView::RefreshStateVisuals(const Core::LevelDefinition& level, Core::PuzzleState state) {
    if (Engine::Renderer* seal = SealRenderer.Get()) {
        if (auto glow = SealGlow(Def, state)) {
            ApplyEmission(*seal, _sealMpb, *glow);
        }
    }
    // The flag is updated even without a lotus renderer, because the crown's size and spin in
    // Update depend on it.
    if (Def.Kind == NodeKind::Goal) {
        _lotusUnlocked = Core::PuzzleGraphEngine::IsGoalUnlocked(level, state);
        if (Engine::Renderer* lotus = LotusRenderer.Get()) {
            ApplyEmission(*lotus, _lotusMpb, LotusGlow(_lotusUnlocked));
        }
    }
}

// Zero at both ends, so the tile starts and lands without a jump. The decay puts the deepest point
// early: about -0.026 near p = 0.37, against -0.024 at p = 0.5.
float NodeView::BounceOffset(float p) {
    return -0.048f * std::exp(-1.4f * p) * std::sin(std::numbers::pi_v<float> * p);
}

void NodeView::Update(float deltaTime) {
    Engine::Transform& t = GetTransform();
    if (_bounceTimer > 0.0f) {
        _bounceTimer = std::max(0.0f, _bounceTimer - deltaTime);
        if (_bounceTimer <= 0.0f) {
            // Writing the exact base position at the end leaves no remainder from the last offset.
            t.SetLocalPosition(_baseLocalPos);
        } else {
            const float p = 1.0f - _bounceTimer / BounceDuration;
            // Offsets start from the base, not the current position, so a bounce restarted halfway
            // does not sink the tile further. The rotation tilts the dip along with the tile.
            t.SetLocalPosition(_baseLocalPos + t.LocalRotation() * glm::vec3(0.0f, BounceOffset(p), 0.0f));
        }
    }
    if (LotusCrownTransform != nullptr) {
        const float goal = _lotusUnlocked ? 1.18f : 0.82f;
        float s = LotusCrownTransform->LocalScale().x;
        // The clamp stops a long frame from overshooting: 0.3 s would give a factor of 1.2, which
        // becomes 1 and lands on the goal.
        s += (goal - s) * std::clamp(4.0f * deltaTime, 0.0f, 1.0f);
        LotusCrownTransform->SetLocalScale(glm::vec3(s));
        const float degPerSec = _lotusUnlocked ? 36.0f : 10.0f;
        const glm::quat spin =
            glm::angleAxis(glm::radians(degPerSec * deltaTime), glm::vec3(0.0f, 1.0f, 0.0f));
        LotusCrownTransform->SetLocalRotation(LotusCrownTransform->LocalRotation() * spin);
    }
}

} // namespace Qiluan::Gameplay
