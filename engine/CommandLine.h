// The one argument parser of every executable (CLI11): the engine's switches, numbers checked for range and
// finiteness, and output folders that never take a switch-like word.
#pragma once

#include "engine/AppConfig.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Qiluan::Engine {

// A parser named after the program, with --help and the house error messages.
class CommandLine {
public:
    CommandLine(std::string program, std::string description);

    CLI::App& Cli() { return _cli; }
    const std::string& Program() const { return _program; }

    // Every engine switch (--size, --headless, --script, --capture, --fixed-dt, ...) writing into `config`.
    void AddEngineSwitches(AppConfig& config);

    CLI::Option* AddFlag(const std::string& name, bool& value, const std::string& help);
    // A whole decimal number in [min, max]; anything else ("2x", "1e3", "0x10") is refused.
    CLI::Option* AddInt(const std::string& name, int& value, int min, int max, const std::string& help);
    // A finite decimal number in [min, max]; "inf" and "nan" are refused.
    CLI::Option* AddNumber(const std::string& name, double& value, double min, double max,
                           const std::string& help);
    CLI::Option* AddText(const std::string& name, std::string& value, const std::string& typeName,
                         const std::string& help);
    // The output folder as the optional last positional word; a word starting with '-' is refused, so a
    // mistyped switch never becomes a folder.
    CLI::Option* AddOutputFolder(std::filesystem::path& folder, const std::string& help);

    // Parses the arguments. Nullopt: go on. Otherwise the process exit code: 0 after --help (printed to
    // stdout), 2 after a malformed command line (a message naming the argument on stderr).
    std::optional<int> Parse(int argc, const char* const* argv);
    // The same for a vector of words (tests); `out`/`err` receive what would be printed.
    std::optional<int> Parse(std::vector<std::string> args, std::string* out, std::string* err);

private:
    std::optional<int> Finish(const std::function<void()>& parse, std::string* out, std::string* err);

    std::string _program;
    CLI::App _cli;
    AppConfig* _config = nullptr;
    std::vector<std::string> _captureFrames;
    std::string _size;
    std::string _safeArea;
};

// Checks for the parser's validators, also used by other readers of the same words. Each returns an empty
// string when `text` is acceptable, else what is wrong with it.
std::string CheckInt(const std::string& text, int64_t min, int64_t max);
std::string CheckNumber(const std::string& text, double min, double max);
std::string CheckOutputFolder(const std::string& text);

} // namespace Qiluan::Engine
