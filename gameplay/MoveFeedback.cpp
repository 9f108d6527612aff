#include "gameplay/MoveFeedback.h"

#include "gameplay/GameplayTexts.h"
#include "gameplay/GuidancePrompts.h"

#include <bit>

namespace Qiluan::Gameplay {

using Core::ArrivalKind;
using Core::MoveFailure;

FeedbackCue FeedbackCue::ToastOf(std::string text) {
    FeedbackCue c;
    c.Kind = Kinds::Toast;
    c.Toast = std::move(text);
    return c;
}

FeedbackCue FeedbackCue::SoundOf(CueSound sound, int value) {
    FeedbackCue c;
    c.Kind = Kinds::Sound;
    c.Sound = sound;
    c.SoundValue = value;
    return c;
}

FeedbackCue FeedbackCue::EffectAt(CueEffect effect, int32_t nodeId, ColourRole colour, int32_t toNodeId) {
    FeedbackCue c;
    c.Kind = Kinds::Effect;
    c.Effect = effect;
    c.NodeId = nodeId;
    c.ToNodeId = toNodeId;
    c.Colour = colour;
    return c;
}

int CountBits(int mask) {
    return std::popcount(static_cast<unsigned>(mask));
}

std::string LocalizeFailReason(MoveFailure failure, const Core::MechanismDef* mech) {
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

namespace {

std::string Count(std::string_view pattern, int a, int b = 0) {
    return FormatPlaceholders(pattern, {std::to_string(a), std::to_string(b)});
}

// What the tile arrived on did: a ring where it happened, then the seal's light, sound and word.
void ArrivalCues(const Core::LevelDefinition& level, const Core::MoveResult& move,
                 std::vector<FeedbackCue>& out) {
    using C = FeedbackCue;
    const Core::ArrivalEvent& arrival = move.Arrival;
    if (arrival.Kind == ArrivalKind::PortalWarp) {
        out.push_back(
            C::EffectAt(CueEffect::PortalVortex, arrival.NodeId, ColourRole::Jade, arrival.PartnerNodeId));
        out.push_back(C::SoundOf(CueSound::PortalWarp));
        out.push_back(C::ToastOf(std::string(Texts::PortalWarp)));
        return;
    }
    if (arrival.Kind == ArrivalKind::Nothing) {
        return;
    }
    out.push_back(C::EffectAt(CueEffect::GoldenRipple, arrival.NodeId, ColourRole::SealRipple));
    switch (arrival.Kind) {
    case ArrivalKind::PulseDriven:
        out.push_back(C::EffectAt(CueEffect::SealLightPillar, arrival.NodeId, ColourRole::Jade));
        out.push_back(C::SoundOf(CueSound::SealActivate));
        out.push_back(C::ToastOf(std::string(Texts::PulseSealFired)));
        break;
    case ArrivalKind::AltarSealLit: {
        const int total = CountBits(level.RequiredAltarSealMask);
        const int lit = CountBits(move.After.AltarSealMask() & level.RequiredAltarSealMask);
        out.push_back(C::EffectAt(CueEffect::AltarSealLightPillar, arrival.NodeId, ColourRole::Gold));
        out.push_back(C::SoundOf(CueSound::AltarSealActivate));
        if (lit < total) {
            out.push_back(C::ToastOf(Count(Texts::AltarSealLitFormat, lit, total)));
        } else {
            out.push_back(C::EffectAt(CueEffect::OpticalAlignResonance, level.GoalNodeId, ColourRole::Gold));
            out.push_back(C::ToastOf(std::string(Texts::AllAltarSealsLit)));
        }
        break;
    }
    case ArrivalKind::ToggleSwitched:
        out.push_back(C::EffectAt(CueEffect::SealLightPillar, arrival.NodeId,
                                  arrival.ToggleOn ? ColourRole::Gold : ColourRole::Jade));
        out.push_back(C::ToastOf(std::string(arrival.ToggleOn ? Texts::ToggleYin : Texts::ToggleYang)));
        out.push_back(C::SoundOf(CueSound::SealActivate));
        break;
    case ArrivalKind::Nothing:
    case ArrivalKind::PortalWarp:
        break;
    }
}

} // namespace

MoveFeedback FeedbackFor(const Core::LevelDefinition& level, const Core::MoveResult& move) {
    using C = FeedbackCue;
    MoveFeedback out;
    const bool operation = move.Applied.Kind == Core::MoveKind::OperateMechanism;
    if (!move.Ok()) {
        out.Move.push_back(C::SoundOf(CueSound::Blocked));
        out.Move.push_back(C::ToastOf(LocalizeFailReason(
            move.Failure, operation ? level.GetMechanism(move.Applied.TargetId) : nullptr)));
        return out;
    }
    if (operation) {
        out.Move.push_back(
            C::SoundOf(CueSound::MechanismMove, move.After.GetMechState(move.Applied.TargetId)));
        return out;
    }
    ArrivalCues(level, move, out.Move);
    if (move.Goal == Core::GoalOutcome::Reached) {
        out.Goal.push_back(C::SoundOf(CueSound::Victory));
        out.Goal.push_back(C::EffectAt(CueEffect::GoldenRipple, level.GoalNodeId, ColourRole::VictoryRipple));
        out.Goal.push_back(C::EffectAt(CueEffect::VictoryLotusBloom, level.GoalNodeId, ColourRole::Gold));
    } else if (move.Goal == Core::GoalOutcome::StillLocked) {
        const int total = CountBits(level.RequiredAltarSealMask);
        const int lit = CountBits(move.After.AltarSealMask() & level.RequiredAltarSealMask);
        out.Goal.push_back(C::SoundOf(CueSound::Blocked));
        out.Goal.push_back(C::ToastOf(Count(Texts::GoalStillLockedFormat, total - lit)));
    }
    return out;
}

} // namespace Qiluan::Gameplay
