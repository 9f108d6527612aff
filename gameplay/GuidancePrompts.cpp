#include "gameplay/GuidancePrompts.h"

#include "gameplay/GameplayTexts.h"

namespace Qiluan::Gameplay {

using Core::NodeKind;
using Core::SolverActionKind;
namespace T = Texts;

std::string FormatPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> values) {
    // One pass over the pattern, so a value that itself reads "{1}" (a mechanism's name) stays as it is.
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
            static_cast<size_t>(pattern[i + 1] - '0') < values.size()) {
            out += *(values.begin() + (pattern[i + 1] - '0'));
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string FormatTutorialPrompt(const Core::LevelDefinition& level, const Core::SolverStep& step) {
    if (step.Kind == SolverActionKind::OperateMechanism) {
        return std::string(T::TutorialOperate);
    }
    const Core::NodeDef* node = level.GetNode(step.TargetId);
    if (node != nullptr && node->Kind == NodeKind::Goal) {
        return std::string(T::TutorialGoal);
    }
    if (node != nullptr && node->Kind == NodeKind::AltarSeal) {
        return std::string(step.UsedOptical ? T::TutorialAltarOptical : T::TutorialAltar);
    }
    return std::string(T::TutorialWalk);
}

std::string FormatAdHintPrompt(const Core::LevelDefinition& level, const Core::SolverStep& step, int remain) {
    const std::string count = std::to_string(remain);
    if (step.Kind == SolverActionKind::OperateMechanism) {
        const Core::MechanismDef* mech = level.GetMechanism(step.TargetId);
        const bool slide = mech != nullptr && mech->Kind == Core::MechanismKind::Slide;
        const bool forward = step.Delta > 0;
        const std::string_view verb = slide ? (forward ? T::VerbSlideForward : T::VerbSlideBack)
                                            : (forward ? T::VerbTurnForward : T::VerbTurnBack);
        const std::string_view name =
            mech != nullptr ? std::string_view(mech->Name) : T::HintUnknownMechanism;
        return FormatPlaceholders(T::HintOperate, {verb, name, count});
    }
    const Core::NodeDef* node = level.GetNode(step.TargetId);
    std::string_view pattern = T::HintWalk;
    if (node != nullptr) {
        switch (node->Kind) {
        case NodeKind::Goal:
            pattern = T::HintGoal;
            break;
        case NodeKind::ToggleSeal:
            pattern = T::HintToggleSeal;
            break;
        case NodeKind::AltarSeal:
            pattern = T::HintAltarSeal;
            break;
        case NodeKind::Portal:
            pattern = T::HintPortal;
            break;
        default:
            break;
        }
    }
    return FormatPlaceholders(pattern, {count});
}

} // namespace Qiluan::Gameplay
