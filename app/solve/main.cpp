// qiluan-solve: prints the solver report of every chapter (or one), optionally from a given packed state
// or as JSON, so a level designer can check a chapter's solution and geometry.
#include "core/LevelDefinition.h"
#include "core/PackedStateText.h"
#include "core/PuzzleSolver.h"
#include "core/PuzzleState.h"
#include "core/TangLevelCatalog.h"
#include "engine/CommandLine.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace Qiluan::Core;

namespace {

constexpr int32_t DefaultMaxStates = 10000000;

struct Options {
    std::optional<int32_t> Chapter;
    int32_t MaxStates = DefaultMaxStates;
    std::optional<uint64_t> State;
    bool Json = false;
};

nlohmann::json ReportToJson(const SolverReport& r, int32_t chapter, std::optional<uint64_t> start) {
    nlohmann::json steps = nlohmann::json::array();
    for (const SolverStep& step : r.Solution) {
        // Every kind other than OperateMechanism is written as WalkToNode, so a new action kind
        // needs a case here.
        steps.push_back({
            {"kind", step.Kind == SolverActionKind::OperateMechanism ? "OperateMechanism" : "WalkToNode"},
            {"targetId", step.TargetId},
            {"delta", step.Delta},
            {"usedOptical", step.UsedOptical},
            {"note", step.Note},
        });
    }
    nlohmann::json j = {
        {"chapter", chapter},
        {"levelId", r.LevelId},
        {"solvable", r.Solvable},
        {"shortestMacroSteps", r.ShortestMacroSteps},
        {"mechanismOpsInSolution", r.MechanismOpsInSolution},
        {"sealOrPortalTriggersInSolution", r.SealOrPortalTriggersInSolution},
        {"opticalCrossingsInSolution", r.OpticalCrossingsInSolution},
        {"visitedStates", r.VisitedStates},
        {"collisionErrors", r.CollisionErrors},
        {"occlusionWarnings", r.OcclusionWarnings},
        {"solution", steps},
        {"diagnostics", r.Diagnostics},
    };
    // The key appears only for runs started from --state, so a reader can tell them from normal
    // ones. A 48-bit value also survives JSON readers that store numbers as doubles, which are
    // exact up to 2^53.
    if (start) {
        j["startState"] = *start;
    }
    return j;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    const std::vector<LevelDefinition> levels = TangLevelCatalog::CreateAllLevels();
    const int lastChapter = static_cast<int>(levels.size()) - 1;
    int chapter = -1;
    int maxStates = DefaultMaxStates;
    std::string state;
    Qiluan::Engine::CommandLine cli(
        "qiluan-solve", "Prints the shortest solution and geometry audit of every chapter (or one).");
    CLI::Option* chapterOption = cli.AddInt("--chapter", chapter, 0, lastChapter,
                                            "only chapter N (0.." + std::to_string(lastChapter) + ")");
    cli.AddInt("--max-states", maxStates, 1, INT32_MAX, "search bound (default 10000000)");
    cli.AddText("--state", state, "S",
                "solve chapter N from packed state S (decimal or 0x-prefixed hex) instead of its initial "
                "state, without the geometry audit")
        ->needs(chapterOption)
        ->check(CLI::Validator(
            [](std::string& text) {
                uint64_t value = 0;
                return ParsePackedState(text, value);
            },
            ""));
    cli.AddFlag("--json", options.Json, "print the reports as JSON instead of text");
    if (const auto exit = cli.Parse(argc, argv)) {
        return *exit;
    }
    options.MaxStates = maxStates;
    if (chapter >= 0) {
        options.Chapter = chapter;
    }
    if (!state.empty()) {
        uint64_t packed = 0;
        ParsePackedState(state, packed);
        if (const std::string wrong = CheckStateFitsChapter(levels[chapter], PuzzleState(packed));
            !wrong.empty()) {
            std::cerr << "qiluan-solve: " << wrong << "\n";
            return 2;
        }
        options.State = packed;
    }

    nlohmann::json all = nlohmann::json::array();
    for (size_t i = 0; i < levels.size(); ++i) {
        if (options.Chapter && static_cast<size_t>(*options.Chapter) != i) {
            continue;
        }
        const LevelDefinition& level = levels[i];
        const SolverReport report =
            options.State
                ? PuzzleSolver::SolveFromState(level, PuzzleState(*options.State), options.MaxStates, false)
                : PuzzleSolver::SolveExact(level, options.MaxStates);
        if (options.Json) {
            all.push_back(ReportToJson(report, static_cast<int32_t>(i), options.State));
        } else {
            std::cout << PuzzleSolver::FormatReport(report);
        }
    }
    if (options.Json) {
        std::cout << (options.Chapter ? all.at(0) : all).dump(2) << "\n";
    }
    return 0;
}
