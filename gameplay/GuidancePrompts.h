// The toast texts that spell out the guided next step: the prologue's teaching prompts and the paid hint's
// prompts with the steps still paid for.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleSolver.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace Qiluan::Gameplay {

std::string FormatTutorialPrompt(const Core::LevelDefinition& level, const Core::SolverStep& step);
std::string FormatAdHintPrompt(const Core::LevelDefinition& level, const Core::SolverStep& step, int remain);

// Replaces "{0}" to "{9}" with the given texts; other braces stay.
std::string FormatPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> values);

} // namespace Qiluan::Gameplay
