// A packed state written as text (qiluan-solve's --state): the parser, and the check that a state fits
// the chapter it is used on. Kept out of the executable so the fuzzer can drive it.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleState.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Qiluan::Core {

// A packed state: decimal or 0x-prefixed hex, the top 16 bits clear. Empty when sound, else what is wrong.
std::string ParsePackedState(std::string_view text, uint64_t& value);

// Empty when the chapter has the state's player node and every mechanism value it sets; else why not. A
// state from another chapter would otherwise be searched and reported as merely unsolvable.
std::string CheckStateFitsChapter(const LevelDefinition& level, PuzzleState state);

} // namespace Qiluan::Core
