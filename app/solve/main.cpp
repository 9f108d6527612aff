// qiluan-solve: prints the solver report of every chapter (or one), optionally from a given packed state
// or as JSON, so a level designer can check a chapter's solution and geometry.
#include "app/solve/StateArgument.h"
#include "core/LevelDefinition.h"
#include "core/PuzzleSolver.h"
#include "core/PuzzleState.h"
#include "core/TangLevelCatalog.h"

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
    bool Help = false;
};

void PrintUsage(std::ostream& out) {
    out << "Usage: qiluan-solve [--chapter N] [--max-states N] [--state S] [--json] [--help]\n"
           "\n"
           "Prints the shortest solution and geometry audit of every chapter.\n"
           "  --chapter N      only chapter N (0..5)\n"
           "  --max-states N   search bound, a positive integer (default 10000000)\n"
           "  --state S        solve from packed state S (decimal or 0x-prefixed hex) instead of the\n"
           "                   chapter's initial state, without the geometry audit\n"
           "  --json           print the reports as JSON instead of text\n"
           "  --help           this text\n";
}

using Qiluan::Solve::ParseUnsigned;

// Returns an error message, or nothing when the arguments are sound.
std::optional<std::string> ParseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto needValue = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--json") {
            options.Json = true;
        } else if (arg == "--chapter") {
            const auto value = needValue();
            uint32_t n = 0;
            if (!value) {
                return "--chapter needs a chapter number";
            }
            if (!ParseUnsigned(*value, n) || n > 1000) {
                return "invalid chapter number '" + std::string(*value) + "'";
            }
            options.Chapter = static_cast<int32_t>(n);
        } else if (arg == "--max-states") {
            const auto value = needValue();
            uint32_t n = 0;
            if (!value) {
                return "--max-states needs a number";
            }
            if (!ParseUnsigned(*value, n) || n == 0 || n > static_cast<uint32_t>(INT32_MAX)) {
                return "invalid --max-states '" + std::string(*value) +
                       "' (a positive integer up to 2147483647)";
            }
            options.MaxStates = static_cast<int32_t>(n);
        } else if (arg == "--state") {
            const auto value = needValue();
            if (!value) {
                return "--state needs a packed state";
            }
            std::string error;
            options.State = Qiluan::Solve::ParsePackedStateArgument(*value, &error);
            if (!options.State) {
                return error;
            }
        } else {
            return "unknown argument '" + std::string(arg) + "'";
        }
    }
    return std::nullopt;
}

nlohmann::json ReportToJson(const SolverReport& r, int32_t chapter, std::optional<uint64_t> start) {
    nlohmann::json steps = nlohmann::json::array();
    for (const SolverStep& step : r.Solution) {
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
    if (start) {
        j["startState"] = *start;
    }
    return j;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (const auto error = ParseArguments(argc, argv, options)) {
        std::cerr << "qiluan-solve: " << *error << "\n\n";
        PrintUsage(std::cerr);
        return 2;
    }
    if (options.Help) {
        PrintUsage(std::cout);
        return 0;
    }
    const std::vector<LevelDefinition> levels = TangLevelCatalog::CreateAllLevels();
    if (options.Chapter && *options.Chapter >= static_cast<int32_t>(levels.size())) {
        std::cerr << "qiluan-solve: no chapter " << *options.Chapter << " (chapters are 0.."
                  << levels.size() - 1 << ")\n";
        return 2;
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
