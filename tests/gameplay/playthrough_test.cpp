// Every chapter played to victory by pointer input alone, following the solver's shortest solution.
#include "Playthrough.h"

#include <gtest/gtest.h>

namespace Qiluan::Gameplay::Testing {
namespace {

class ChapterPlaythrough : public ::testing::TestWithParam<int> {};

TEST_P(ChapterPlaythrough, ScriptedPointerInputClearsTheChapterInTheOptimalNumberOfMoves) {
    GameHarness game;
    PlayChapterByPointer(game, GetParam());
}

INSTANTIATE_TEST_SUITE_P(AllChapters, ChapterPlaythrough, ::testing::Range(0, 6));

} // namespace
} // namespace Qiluan::Gameplay::Testing
