// qiluan-solve --state: any argument text is parsed, and any state the parser accepts is solved from (with
// a small search bound) on the chapter the first byte picks, without fault.
#include "app/solve/StateArgument.h"
#include "core/PuzzleSolver.h"
#include "core/TangLevelCatalog.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace Qiluan::Core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<LevelDefinition> levels = TangLevelCatalog::CreateAllLevels();
    if (size == 0) {
        return 0;
    }
    const LevelDefinition& level = levels[data[0] % levels.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    const auto state = Qiluan::Solve::ParsePackedStateArgument(text, &error);
    if (!state) {
        if (error.empty()) {
            std::abort(); // a refusal always says why
        }
        return 0;
    }
    if ((*state >> 48) != 0) {
        std::abort();
    }
    const SolverReport report = PuzzleSolver::SolveFromState(level, PuzzleState(*state), 2000, false);
    (void)PuzzleSolver::FormatReport(report);
    return 0;
}
