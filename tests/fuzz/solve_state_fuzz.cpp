// qiluan-solve --state: any argument text is parsed; a state the parser accepts is checked against the
// chapter the first byte picks, and one that fits is solved from (with a small search bound), without fault.
#include "core/PackedStateText.h"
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
    uint64_t packed = 0;
    if (!Qiluan::Core::ParsePackedState(text, packed).empty()) {
        return 0;
    }
    if ((packed >> 48) != 0) {
        std::abort(); // accepted a state with its top bits set
    }
    if (!Qiluan::Core::CheckStateFitsChapter(level, PuzzleState(packed)).empty()) {
        return 0;
    }
    const SolverReport report = PuzzleSolver::SolveFromState(level, PuzzleState(packed), 2000, false);
    (void)PuzzleSolver::FormatReport(report);
    return 0;
}
